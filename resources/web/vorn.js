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
        // Once checked, the one way on is to proceed (or to cancel).
        var done = function () {
            show(byId('check-workspace'), false);
            show(byId('workspace-confirm'), true);
            show(byId('workspace-cancel'), true);
            var error = byId('workspace-error');
            if (error) {
                error.remove();
            }
        };
        if (hints) {
            hints.textContent = '';
        }
        if (!name && field) {
            // Nothing to join: the screen says what is missing and stays.
            var missing = byId('workspace-error');
            if (!missing) {
                missing = document.createElement('p');
                missing.id = 'workspace-error';
                missing.className = 'text-danger fs-14 text-center mt-2';
                missing.setAttribute('role', 'alert');
                field.parentNode.appendChild(missing);
            }
            missing.textContent = field.getAttribute('data-missing') || '';
            field.focus();
            return;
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
            var filled = false;
            for (var i = 0; i < dots.length && !filled; i++) {
                if (!dots[i].classList.contains('filled')) {
                    dots[i].classList.add('filled');
                    filled = true;
                }
            }
            // The page shows a dot for each picture chosen before it was drawn;
            // the pictures chosen since get theirs here, ten at most.
            if (!filled && dots.length < 10) {
                var dot = document.createElement('span');
                dot.classList.add('filled');
                box.appendChild(dot);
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

    // The address bar's focus and what was typed into it, kept for the page
    // that replaces this one: keys typed while a new page comes land in the
    // old one, and the new one was rendered with the text of an earlier key.
    // "sent" holds every text the client was told since the last page.
    var TYPED = 'vorn-typed';
    var typed = null;

    function storage() {
        try {
            return window.sessionStorage || null;
        } catch (e) {
            return null;
        }
    }

    function readTyped() {
        var store = storage();
        var kept = null;
        try {
            kept = store ? JSON.parse(store.getItem(TYPED) || 'null') : null;
        } catch (e) {
            kept = null;
        }
        return kept && typeof kept.value === 'string' && Array.isArray(kept.sent) ? kept : null;
    }

    function storeTyped() {
        var store = storage();
        try {
            if (store && typed) {
                store.setItem(TYPED, JSON.stringify(typed));
            } else if (store) {
                store.removeItem(TYPED);
            }
        } catch (e) {
            /* a full or closed storage: this page goes on without it */
        }
    }

    function noteField(field, sent) {
        typed = typed || {sent: [], focused: false};
        typed.value = field.value;
        typed.caret = caretOf(field);
        if (sent) {
            typed.sent.push(field.value);
        }
        storeTyped();
    }

    function forgetTyped() {
        typed = null;
        storeTyped();
    }

    function tellTyped(field) {
        window.callVorn(directive('websearch=' + encodeURIComponent(field.value) +
            '&position=' + caretOf(field)));
    }

    // The search panel of the main page for a text; the answer to the latest
    // text decides, whatever order the answers come in.
    var panelTurn = 0;

    function showPanel(text) {
        var panel = byId('main-search');
        var turn = ++panelTurn;
        if (!panel) {
            return;
        }
        if (!text) {
            panel.innerHTML = '';
            show(panel, false);
            show(byId('main-normal'), true);
            return;
        }
        if (!window.fetch) {
            return;
        }
        window.fetch('vorn-search?q=' + encodeURIComponent(text))
            .then(function (response) {
                return response.ok ? response.text() : '';
            })
            .then(function (markup) {
                if (turn !== panelTurn) {
                    return;
                }
                // The panel is a page of the client itself, escaped there.
                panel.innerHTML = markup;
                show(panel, true);
                show(byId('main-normal'), false);
            })
            .catch(function () {});
    }

    // Whether this page told the client a typed text while it is no main
    // page: the client shows the main page for it.
    var mainAsked = false;

    // Typing in the address bar: the client keeps the text and the caret. The
    // main page follows the text with its search panel in place. Any other
    // page tells the client only its first key, which brings the main page,
    // and keeps the rest for it: a later directive would cancel its load.
    window.openSearch = function (event) {
        var field = event && event.target ? event.target : byId('vorn-search');
        if (!field) {
            return;
        }
        var main = byId('main-search') !== null;
        var tell = main || !mainAsked;
        noteField(field, tell);
        if (tell) {
            mainAsked = !main;
            tellTyped(field);
        }
        if (main) {
            showPanel(field.value);
        }
    };

    // Enter in the address bar opens the typed address or search.
    window.openPage = function (event) {
        if (!event || (event.key !== 'Enter' && event.keyCode !== 13)) {
            return;
        }
        var field = event.target || byId('vorn-search');
        forgetTyped();
        window.callVorn(directive('search=' + encodeURIComponent(field ? field.value : '')));
    };

    // The cross empties the field for a new address; a search the client
    // holds (the main page's) goes with it.
    window.clearSearch = function () {
        var field = byId('vorn-search');
        var held = field && field.hasAttribute('data-search') && (field.getAttribute('data-search') || '') !== '';
        forgetTyped();
        if (field) {
            field.value = '';
            field.focus();
            noteField(field, false);
            typed.focused = true;
            storeTyped();
        }
        if (held || !field) {
            window.callVorn(directive('search='));
        }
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
    // The settings page the user has open, kept while the settings are
    // drawn again (a language switch, a resize) or left for a task of theirs
    // (a one-time password, a removal) that leads back to them.
    var SETTINGS_PAGE = 'vorn-settings-page';

    function keptSettingsPage(page) {
        var store = storage();
        try {
            if (page === undefined) {
                return store ? parseInt(store.getItem(SETTINGS_PAGE) || '0', 10) || 0 : 0;
            }
            if (store && page > 0) {
                store.setItem(SETTINGS_PAGE, String(page));
            } else if (store) {
                store.removeItem(SETTINGS_PAGE);
            }
        } catch (e) {
            /* no storage: the list shows */
        }
        return 0;
    }

    function markSettings(page) {
        Array.prototype.forEach.call(document.querySelectorAll('#settings-left a[onclick]'), function (link) {
            link.classList.toggle('active', page > 0 &&
                (link.getAttribute('onclick') || '').indexOf('showSettings(' + page + ',') >= 0);
        });
    }

    window.showSettings = function (page, camera) {
        var left = byId('settings-left');
        if (page === -1 && left && left.classList.contains('page-open') && left.offsetParent === null) {
            // A narrow window shows the open page instead of the list: back
            // is the list again, with no item marked.
            left.classList.remove('page-open');
            [1, 2, 3, 4, 5, 6].forEach(function (n) {
                show(byId('settings-page-' + n), false);
            });
            markSettings(0);
            keptSettingsPage(0);
            return;
        }
        if (page === -1) {
            keptSettingsPage(0);
            if (camera === null || camera === undefined || camera === 'null' || camera === '') {
                window.callVorn(directive('command=MAIN'));
            } else {
                window.callVorn(directive('openurl=' + String(camera)));
            }
            return;
        }
        [1, 2, 3, 4, 5, 6].forEach(function (n) {
            show(byId('settings-page-' + n), n === page);
        });
        // The list marks the item whose page is open.
        markSettings(page);
        if (left) {
            left.classList.add('page-open');
        }
        keptSettingsPage(page);
    };

    // The settings drawn again show the page that was open; any other
    // screen but a run's own forgets it.
    function restoreSettingsPage() {
        var id = document.body ? document.body.id : '';
        if (id === 'vorn-settings') {
            var page = keptSettingsPage();
            if (page > 0 && byId('settings-page-' + page)) {
                window.showSettings(page, false);
            }
        } else if (id !== 'vorn-auth' && id !== 'vorn-finish' && id !== 'vorn-working') {
            keptSettingsPage(0);
        }
    }

    // Copies the text of the element into the clipboard; the button then
    // says so (its data-done text).
    window.copyText = function (id, button) {
        var source = byId(id);
        if (!source) {
            return;
        }
        var told = function () {
            if (button && button.getAttribute('data-done')) {
                button.textContent = button.getAttribute('data-done');
            }
        };
        var range = document.createRange();
        range.selectNodeContents(source);
        var selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        var copied = false;
        try {
            copied = document.execCommand('copy');
        } catch (e) {
            copied = false;
        }
        selection.removeAllRanges();
        if (copied) {
            told();
        } else if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(source.textContent).then(told, function () {});
        }
    };

    // A focused field changes nothing in the layout (no style follows the
    // focus): it is only brought into view; its blur has nothing to undo.
    window.fixFocus = function (field) {
        if (field && field.scrollIntoView) {
            field.scrollIntoView({block: 'center'});
        }
    };

    window.fixBlur = function () {};

    function placeCaret(field, position) {
        try {
            field.setSelectionRange(position, position);
        } catch (e) {
            /* not every input type has a caret */
        }
    }

    // After every render: the address bar gets its text and caret back, and
    // the search panel of the main page is fetched for a typed text. What the
    // user typed into the page before wins over the rendered text when the
    // client rendered one of the texts it was told of (a later key came
    // after); the client is then told the whole text. All this only while
    // the field had the focus when the page went; it keeps it.
    function restoreSearch() {
        var field = byId('vorn-search');
        var kept = readTyped();
        typed = null;
        if (!field || field.disabled) {
            storeTyped();
            return;
        }
        field.addEventListener('focus', function () {
            noteField(field, false);
            typed.focused = true;
            storeTyped();
        });
        field.addEventListener('blur', function () {
            if (typed) {
                typed.focused = false;
                storeTyped();
            }
        });
        var search = field.hasAttribute('data-search');
        var text = search ? field.getAttribute('data-search') || '' : field.value;
        var position = search ? parseInt(field.getAttribute('data-search-pos') || '0', 10) || 0 : text.length;
        if (kept && (!kept.focused || (search && kept.sent.length > 0 && kept.sent.indexOf(text) < 0))) {
            kept = null;  // the user left the field, or the client put a text of its own
        }
        // On a page without the typed text (the browser's bar) the typing
        // goes on only until the main page the client shows for it comes.
        var later = kept !== null && kept.sent.length > 0 && kept.value !== text;
        if (later) {
            text = kept.value;
            position = typeof kept.caret === 'number' ? kept.caret : text.length;
            field.value = text;
        } else if (search) {
            field.value = text;
        }
        if (kept) {
            typed = {value: text, caret: position, sent: search ? [text] : kept.sent, focused: kept.focused};
            mainAsked = !byId('main-search') && kept.sent.length > 0;
        }
        storeTyped();
        if ((search && text) || kept) {
            field.focus();
            placeCaret(field, position);
        }
        if (later && search) {
            noteField(field, true);
            tellTyped(field);
        }
        if (search && text) {
            showPanel(text);
        }
    }

    // ---- the keyboard: every control is reached by Tab in the order it
    // shows, Enter and Space use it, Enter sends a one-field form, Escape
    // answers a dialog's cancel. The focus of a control used by the keyboard
    // comes back on the page that replaces this one.
    var FOCUS = 'vorn-focus';
    var NATIVE = 'a[href], button, input, select, textarea, summary';

    function isNative(element) {
        return element.matches(NATIVE);
    }

    function isOff(element) {
        return element.disabled || element.classList.contains('disabled');
    }

    // A name of the control that the next page's one of the same place shares.
    function focusKey(element) {
        return [element.tagName, element.id || '', element.getAttribute('onclick') || '',
                element.getAttribute('href') || '', (element.textContent || '').trim()].join('|');
    }

    function rememberFocus(element) {
        var store = storage();
        try {
            if (store) {
                store.setItem(FOCUS, JSON.stringify({key: focusKey(element), at: Date.now()}));
            }
        } catch (e) {
            /* without the storage the focus starts again at the top */
        }
    }

    // A control the keyboard reached keeps the focus when the page is drawn
    // again, as the bar is after each load, so that a key pressed on it then
    // is not lost. A mouse press leaves the focus to the page that follows.
    var keyboardFocus = false;

    function keepKeyboardFocus() {
        var element = document.activeElement;
        if (keyboardFocus && element && element !== document.body && element.matches &&
            element.matches(NATIVE + ', [tabindex]') && !element.matches('input, select, textarea')) {
            rememberFocus(element);
        }
    }

    function restoreFocus() {
        var store = storage();
        var kept = null;
        try {
            kept = store ? JSON.parse(store.getItem(FOCUS) || 'null') : null;
            if (store) {
                store.removeItem(FOCUS);
            }
        } catch (e) {
            kept = null;
        }
        if (!kept || typeof kept.key !== 'string' || Date.now() - kept.at > 10000 ||
            (document.activeElement && document.activeElement !== document.body)) {
            return;
        }
        var all = document.querySelectorAll(NATIVE + ', [tabindex]');
        for (var i = 0; i < all.length; i++) {
            if (focusKey(all[i]) === kept.key && !isOff(all[i])) {
                all[i].focus();
                keyboardFocus = true;
                return;
            }
        }
    }

    function makeReachable() {
        // Controls written as plain elements with a click handler.
        Array.prototype.forEach.call(document.querySelectorAll('[onclick]'), function (element) {
            if (isNative(element) || element.hasAttribute('tabindex') || element.querySelector(NATIVE)) {
                return;
            }
            if (!isOff(element)) {
                element.setAttribute('tabindex', '0');
            }
            if (!element.hasAttribute('role')) {
                element.setAttribute('role', 'button');
            }
        });
        // A link with nothing in it is no stop of its own.
        Array.prototype.forEach.call(document.querySelectorAll('a[href]'), function (link) {
            if (!link.textContent.trim() && !link.querySelector('svg, img')) {
                link.setAttribute('tabindex', '-1');
                link.setAttribute('aria-hidden', 'true');
            }
        });
        // A dialog's button that the style sheet shows last comes last.
        Array.prototype.forEach.call(document.querySelectorAll('.modal-content > .btn'), function (button) {
            button.parentNode.appendChild(button);
        });
        var workspace = byId('workspace-input');
        if (workspace) {
            workspace.addEventListener('keydown', function (event) {
                if (event.key === 'Enter') {
                    event.preventDefault();
                    var confirm = byId('workspace-confirm');
                    if (confirm && !confirm.classList.contains('hidden') && workspace.value.trim()) {
                        window.confirmWorkspace();
                    } else {
                        window.checkWorkspace();
                    }
                }
            });
            // The name kept from a failed join: the field is where to correct it.
            if (workspace.value) {
                workspace.focus({preventScroll: true});
                placeCaret(workspace, workspace.value.length);
            }
        }
        var text = byId('vorn-text-input');
        if (text) {
            text.addEventListener('keydown', function (event) {
                if (event.key === 'Enter') {
                    event.preventDefault();
                    window.sendText();
                }
            });
        }
    }

    function cancelOfDialog() {
        var all = document.querySelectorAll('a[href]');
        for (var i = 0; i < all.length; i++) {
            if (/[?&]button=0$/.test(all[i].getAttribute('href')) && all[i].offsetParent !== null) {
                return all[i];
            }
        }
        return null;
    }

    // The controls Tab goes through, in the order they are written.
    function stops() {
        return Array.prototype.filter.call(document.querySelectorAll(NATIVE + ', [tabindex]'), function (element) {
            return element.tabIndex >= 0 && !isOff(element) && element.getClientRects().length > 0 &&
                getComputedStyle(element).visibility !== 'hidden';
        });
    }

    document.addEventListener('mousedown', function () {
        keyboardFocus = false;
    }, true);
    if (window.addEventListener) {
        window.addEventListener('pagehide', keepKeyboardFocus);
    }

    document.addEventListener('keydown', function (event) {
        var target = event.target;
        if (event.key === 'Tab' && !event.altKey && !event.ctrlKey) {
            keyboardFocus = true;
            // Past the last control Tab comes round to the first (and back
            // from the first to the last), never out of the screens.
            var all = stops();
            var at = all.indexOf(document.activeElement);
            var next = null;
            if (at < 0) {
                next = event.shiftKey ? all[all.length - 1] : all[0];
            } else if (!event.shiftKey && at === all.length - 1) {
                next = all[0];
            } else if (event.shiftKey && at === 0) {
                next = all[all.length - 1];
            }
            if (next) {
                event.preventDefault();
                next.focus();
            }
            return;
        }
        if (event.key === 'Escape') {
            if (target && target.id === 'vorn-search') {
                // The main page's search panel closes, its text goes.
                var panel = byId('main-search');
                if (panel && !panel.classList.contains('hidden') && target.value !== '') {
                    event.preventDefault();
                    window.clearSearch();
                }
                return;
            }
            var cancel = cancelOfDialog();
            if (cancel) {
                event.preventDefault();
                cancel.click();
            }
            return;
        }
        if (event.key !== 'Enter' && event.key !== ' ') {
            return;
        }
        if (!target || !target.matches || target === document.body) {
            return;
        }
        if (target.getAttribute('role') === 'button' && !isNative(target)) {
            event.preventDefault();
            if (!isOff(target)) {
                rememberFocus(target);
                target.click();
            }
        } else if (target.matches('a[href], button') && (event.key === 'Enter' || target.tagName === 'BUTTON')) {
            rememberFocus(target);
        }
    }, true);

    // A picture keyboard takes keys at once: its first picture has the focus,
    // Tab and the arrow keys move it from picture to picture, Enter or Space
    // chooses the focused one, and Enter on the OK button ends the entry.
    function focusKeyboard() {
        var layout = document.querySelector('.code-layout');
        if (!layout || !byId('pin-box')) {
            return;
        }
        var keys = Array.prototype.slice.call(layout.getElementsByTagName('a'));
        if (keys.length > 0) {
            keys[0].focus();
        }
        layout.addEventListener('keydown', function (event) {
            var at = keys.indexOf(document.activeElement);
            if (at < 0) {
                return;
            }
            var step = {ArrowRight: 1, ArrowDown: 4, ArrowLeft: -1, ArrowUp: -4}[event.key];
            if (step) {
                keys[(at + step + keys.length) % keys.length].focus();
                event.preventDefault();
            } else if (event.key === ' ') {
                keys[at].click();
                event.preventDefault();
            }
        });
    }

    function prepare() {
        // The current tab is in sight in a strip that scrolls.
        var current = document.querySelector('.tabsbar__tab--active');
        if (current && current.scrollIntoView) {
            current.scrollIntoView({block: 'nearest', inline: 'nearest'});
        }
        makeReachable();
        restoreSettingsPage();
        restoreSearch();
        restoreFocus();
        focusKeyboard();
    }

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', prepare);
    } else {
        prepare();
    }
})();
