/*
 * The control page's script. Every tap leaves the page as a navigation to the
 * directive address; the client reads it there and answers it (the page is
 * never fetched from the network). Typed text travels as one URI component
 * (encodeURIComponent), which the client decodes once.
 * Needs no library. Writes outside text into the page only as text.
 */
(function () {
    'use strict';

    var DIRECTIVE = 'http://vorndirective';
    var CATALOG = 'CATALOG_ADDRESS';

    function byId(id) {
        return document.getElementById(id);
    }

    function show(element, visible) {
        if (element) {
            element.classList.toggle('hidden', !visible);
        }
    }

    function directive(query) {
        return DIRECTIVE + '?' + query;
    }

    window.callVorn = function (url) {
        window.location.href = url;
    };

    // The text of the dialog or settings field as the answer of button 1.
    window.sendText = function () {
        var field = byId('vorn-text-input');
        var text = field ? field.value : '';
        window.callVorn(directive('textresult=' + encodeURIComponent(text)));
    };

    // Asks the workspace catalogue for names like the typed one and shows
    // the confirm and cancel buttons.
    window.checkWorkspace = function () {
        var field = byId('workspace-input');
        var hints = byId('workspace-hints');
        var name = field ? field.value.trim() : '';
        var done = function () {
            show(byId('workspace-confirm'), true);
            show(byId('workspace-cancel'), true);
        };
        if (hints) {
            hints.textContent = '';
        }
        if (!name || !window.fetch) {
            done();
            return;
        }
        window.fetch(CATALOG + encodeURIComponent(name))
            .then(function (response) {
                return response.ok ? response.json() : [];
            })
            .then(function (found) {
                if (hints && Array.isArray(found)) {
                    found.slice(0, 10).forEach(function (entry) {
                        var text = typeof entry === 'string' ? entry : (entry && entry.name) || '';
                        if (text) {
                            var item = document.createElement('option');
                            item.textContent = String(text);
                            item.value = String(text);
                            hints.appendChild(item);
                        }
                    });
                }
            })
            .catch(function () {})
            .then(done);
    };

    window.confirmWorkspace = function () {
        var field = byId('workspace-input');
        var name = field ? field.value.trim() : '';
        window.callVorn(directive('textresult=' + encodeURIComponent(name)));
    };

    // A key of a picture keyboard: one more dot, and OK can be pressed. The
    // key's own link then reaches the client.
    window.changePin = function () {
        var box = byId('pin-box');
        if (box) {
            var dots = box.getElementsByTagName('span');
            for (var i = 0; i < dots.length; i++) {
                if (!dots[i].classList.contains('filled')) {
                    dots[i].classList.add('filled');
                    break;
                }
            }
        }
        show(byId('ok'), true);
        return true;
    };

    function caretOf(field) {
        try {
            return field.selectionStart || 0;
        } catch (e) {
            return 0;
        }
    }

    // Typing in the address bar: the client keeps the text and the caret and
    // shows the page again with them.
    window.openSearch = function (event) {
        var field = event && event.target ? event.target : byId('vorn-search');
        if (!field) {
            return;
        }
        window.callVorn(directive('websearch=' + encodeURIComponent(field.value) +
            '&position=' + caretOf(field)));
    };

    // Enter in the address bar opens the typed address or search.
    window.openPage = function (event) {
        if (!event || (event.key !== 'Enter' && event.keyCode !== 13)) {
            return;
        }
        var field = event.target || byId('vorn-search');
        window.callVorn(directive('search=' + encodeURIComponent(field ? field.value : '')));
    };

    window.clearSearch = function () {
        var field = byId('vorn-search');
        if (field) {
            field.value = '';
        }
        window.callVorn(directive('search='));
    };

    window.bookmark = function () {
        var star = byId('bookmark');
        if (star) {
            star.classList.toggle('bookmarked');
        }
    };

    function starred(all) {
        var items = document.querySelectorAll('.starred-div');
        for (var i = 8; i < items.length; i++) {
            items[i].classList.toggle('hidden', !all);
        }
        show(byId('starred-all-button'), !all);
        show(byId('starred-hide-button'), all);
    }

    window.showStarredAll = function () {
        starred(true);
    };

    window.hideStarredAll = function () {
        starred(false);
    };

    window.toggleStarredConfig = function () {
        var main = byId('main-normal');
        if (main) {
            main.classList.toggle('starred-config');
        }
    };

    // One settings page at a time; -1 leaves the settings for the page of the
    // current tab (its address comes URL-encoded), or the main screen.
    window.showSettings = function (page, camera) {
        var left = byId('settings-left');
        if (page === -1 && left && left.classList.contains('page-open') && left.offsetParent === null) {
            // A narrow window shows the open page instead of the list: back
            // is the list again.
            left.classList.remove('page-open');
            [1, 2, 3, 4, 5].forEach(function (n) {
                show(byId('settings-page-' + n), false);
            });
            return;
        }
        if (page === -1) {
            if (camera === null || camera === undefined || camera === 'null' || camera === '') {
                window.callVorn(directive('command=MAIN'));
            } else {
                window.callVorn(directive('openurl=' + String(camera)));
            }
            return;
        }
        [1, 2, 3, 4, 5].forEach(function (n) {
            show(byId('settings-page-' + n), n === page);
        });
        // The list marks the item whose page is open.
        Array.prototype.forEach.call(document.querySelectorAll('#settings-left a[onclick]'), function (link) {
            link.classList.toggle('active', (link.getAttribute('onclick') || '').indexOf('showSettings(' + page + ',') >= 0);
        });
        if (left) {
            left.classList.add('page-open');
        }
    };

    window.fixFocus = function (field) {
        document.body.classList.add('input-focused');
        if (field && field.scrollIntoView) {
            field.scrollIntoView({block: 'center'});
        }
    };

    window.fixBlur = function () {
        document.body.classList.remove('input-focused');
    };

    // After every render: the address bar gets its text and caret back, and
    // the search panel of the main page is fetched for a typed text.
    function restoreSearch() {
        var field = byId('vorn-search');
        if (!field || !field.hasAttribute('data-search')) {
            return;
        }
        var text = field.getAttribute('data-search') || '';
        var position = parseInt(field.getAttribute('data-search-pos') || '0', 10) || 0;
        if (!text) {
            return;
        }
        field.value = text;
        field.focus();
        try {
            field.setSelectionRange(position, position);
        } catch (e) {
            /* not every input type has a caret */
        }
        var panel = byId('main-search');
        if (panel && window.fetch) {
            window.fetch('vorn-search?q=' + encodeURIComponent(text))
                .then(function (response) {
                    return response.ok ? response.text() : '';
                })
                .then(function (markup) {
                    // The panel is a page of the client itself, escaped there.
                    panel.innerHTML = markup;
                    show(panel, true);
                    show(byId('main-normal'), false);
                })
                .catch(function () {});
        }
    }

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', restoreSearch);
    } else {
        restoreSearch();
    }
})();
