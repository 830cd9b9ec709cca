// Runs the control page's script against a small stand-in document and
// checks the directive addresses it sends for taps and typed text.
'use strict';
const assert = require('assert');
const fs = require('fs');
const vm = require('vm');

const source = fs.readFileSync(process.argv[2], 'utf8');

function element(id, extra) {
    const classes = new Set((extra && extra.classes) || []);
    return Object.assign({
        id,
        value: '',
        textContent: '',
        innerHTML: '',
        attributes: {},
        children: [],
        classList: {
            add: (c) => classes.add(c),
            remove: (c) => classes.delete(c),
            contains: (c) => classes.has(c),
            toggle: (c, on) => {
                const want = on === undefined ? !classes.has(c) : on;
                if (want) classes.add(c); else classes.delete(c);
                return want;
            },
            has: (c) => classes.has(c),
        },
        hasAttribute(name) { return name in this.attributes; },
        getAttribute(name) { return name in this.attributes ? this.attributes[name] : null; },
        getElementsByTagName() { return this.children; },
        appendChild(child) { this.children.push(child); },
        focus() {},
        setSelectionRange(start) { this.selectionStart = start; },
        scrollIntoView() {},
        addEventListener(type, handler) { (this.listeners[type] = this.listeners[type] || []).push(handler); },
        listeners: {},
        selectionStart: 0,
    }, extra || {});
}

// A session store shared by the pages of one test, as the control view's
// pages share theirs.
function sessionStore() {
    const items = {};
    return {
        getItem: (k) => (k in items ? items[k] : null),
        setItem: (k, v) => { items[k] = String(v); },
        removeItem: (k) => { delete items[k]; },
    };
}

function page(elements, store, fetched, base) {
    const byId = {};
    for (const e of elements) byId[e.id] = e;
    const sent = [];
    const windowListeners = {};
    const window = {
        addEventListener: (type, handler) => { (windowListeners[type] = windowListeners[type] || []).push(handler); },
        location: {
            set href(url) { sent.push(url); },
            get href() { return 'vorndirective://vorndirective'; },
        },
        sessionStorage: store,
        fetch: fetched ? (url) => {
            fetched.push(url);
            return Promise.resolve({ok: true, text: () => Promise.resolve('<p>rows</p>')});
        } : undefined,
    };
    // A test may hand in the document to have its parts (and see its focus).
    const document = Object.assign(base || {}, {
        readyState: 'complete',
        body: element((base && base.bodyId) || 'body'),
        getElementById: (id) => byId[id] || null,
        querySelectorAll: (selector) => ((base && base.all) || {})[selector] || [],
        querySelector: (selector) => ((base && base.selected) || {})[selector] || null,
        createElement: () => element(''),
        addEventListener: (base && base.addEventListener) || (() => {}),
    });
    vm.runInNewContext(source, {window, document, encodeURIComponent, parseInt, String, Array, JSON});
    // The page goes: another is drawn in its place.
    const hide = () => (windowListeners.pagehide || []).forEach((handler) => handler({}));
    return {window, byId, sent, hide};
}

const D = 'http://vorndirective?';

// Typed text goes out as one URI component, exactly what the client decodes once.
{
    const p = page([element('vorn-text-input')]);
    const cases = [
        ['+ % & \' =', 'textresult=%2B%20%25%20%26%20\'%20%3D'],
        ['two words', 'textresult=two%20words'],
        ['\u017dlu\u0165ou\u010dk\u00fd \ud83d\ude00', 'textresult=%C5%BDlu%C5%A5ou%C4%8Dk%C3%BD%20%F0%9F%98%80'],
        ['', 'textresult='],
    ];
    for (const [typed, query] of cases) {
        p.byId['vorn-text-input'].value = typed;
        p.window.sendText();
        assert.strictEqual(p.sent.pop(), D + query, typed);
    }
}

// The workspace name is confirmed the same way, trimmed.
{
    const p = page([element('workspace-input', {value: '  my space '})]);
    p.window.confirmWorkspace();
    assert.deepStrictEqual(p.sent, [D + 'textresult=my%20space']);
}

// The address bar: text and caret while typing, the search on Enter, clearing.
{
    const field = element('vorn-search', {value: 'a&b c', selectionStart: 3});
    const p = page([field]);
    p.window.openSearch({target: field});
    p.window.openPage({target: field, key: 'a'});
    p.window.openPage({target: field, key: 'Enter'});
    p.window.clearSearch();
    // The browser's bar: the cross only empties the field for a new address.
    assert.deepStrictEqual(p.sent, [D + 'websearch=a%26b%20c&position=3', D + 'search=a%26b%20c']);
    assert.strictEqual(field.value, '');
}

// The main page's search box: the cross drops the search the client holds.
{
    const field = element('vorn-search', {value: 'abc', attributes: {'data-search': 'abc', 'data-search-pos': '3'}});
    const p = page([field], sessionStore());
    p.window.clearSearch();
    assert.deepStrictEqual(p.sent, [D + 'search=']);
    assert.strictEqual(field.value, '');
}

// Escape in the main page's box closes its search panel and drops the
// search; with no panel shown it leaves the box alone.
{
    const keys = {};
    const listen = {addEventListener: (type, handler) => { keys[type] = handler; }};
    const field = element('vorn-search', {value: 'zebra', attributes: {'data-search': 'zebra', 'data-search-pos': '5'}});
    const panel = element('main-search');
    const p = page([field, panel], sessionStore(), undefined, listen);
    let stopped = false;
    keys.keydown({key: 'Escape', target: field, preventDefault: () => { stopped = true; }});
    assert.ok(stopped);
    assert.strictEqual(field.value, '');
    assert.deepStrictEqual(p.sent, [D + 'search=']);
    const hidden = element('main-search', {classes: ['hidden']});
    const other = element('vorn-search', {value: 'typed'});
    const q = page([other, hidden], sessionStore(), undefined, listen);
    keys.keydown({key: 'Escape', target: other, preventDefault: () => {}});
    assert.strictEqual(other.value, 'typed');
    assert.deepStrictEqual(q.sent, []);
}

// Quick typing loses no key. The main page follows the text in place: every
// key tells the client, none shows a page anew (the client skips that), and
// the panel is asked for the text. Any other page tells only its first key
// (a later directive would cancel the main page's load) and keeps the rest,
// with the focus, for the main page that comes; that page takes them when
// it was rendered with a text the client was told, and tells the whole text.
function typeInto(field, p, text) {
    field.value = text;
    field.selectionStart = text.length;
    p.window.openSearch({target: field});
}

function searchBox(text, position) {
    return element('vorn-search', {attributes: {'data-search': text, 'data-search-pos': String(position)}});
}

{
    const store = sessionStore();
    const fetched = [];
    const main = page([searchBox('', 0), element('main-search', {classes: ['hidden']}), element('main-normal')],
        store, fetched);
    const field = main.byId['vorn-search'];
    ['p', 'po', 'por'].forEach((t) => typeInto(field, main, t));
    assert.deepStrictEqual(main.sent, ['p', 'po', 'por'].map((t) => D + 'websearch=' + t + '&position=' + t.length));
    assert.deepStrictEqual(fetched, ['vorn-search?q=p', 'vorn-search?q=po', 'vorn-search?q=por']);
    typeInto(field, main, '');
    assert.strictEqual(main.byId['main-search'].classList.has('hidden'), true);
    assert.strictEqual(main.byId['main-normal'].classList.has('hidden'), false);
}

const rows = [
    // name, the bar's page, keys typed there, the main page's rendered text, what the main page holds, told
    ['every key came before the main page was rendered', ['p', 'po', 'por'], 'p', 'por', ['por']],
    ['no key after the first one', ['p'], 'p', 'p', []],
    ['the client put a text of its own', ['p', 'po'], 'mail', 'mail', []],
    ['keys after a deleted one', ['p', '', 'x'], 'p', 'x', ['x']],
];
for (const [name, keys, rendered, holds, told] of rows) {
    const store = sessionStore();
    const bar = page([element('vorn-search', {value: 'https://bank.example/'})], store);
    const barField = bar.byId['vorn-search'];
    barField.listeners.focus.forEach((f) => f());
    keys.forEach((t) => typeInto(barField, bar, t));
    assert.deepStrictEqual(bar.sent, [D + 'websearch=' + keys[0] + '&position=' + keys[0].length], name);
    let focused = false;
    const field = searchBox(rendered, rendered.length);
    field.focus = () => { focused = true; };
    const main = page([field, element('main-search', {classes: ['hidden']}), element('main-normal')], store, []);
    assert.strictEqual(field.value, holds, name);
    assert.deepStrictEqual(main.sent, told.map((t) => D + 'websearch=' + t + '&position=' + t.length), name);
    assert.strictEqual(focused, holds !== '' || told.length > 0, name);
}

// A field the user left keeps nothing for the next page, nor does a search sent with Enter.
{
    const store = sessionStore();
    const bar = page([element('vorn-search', {value: 'https://bank.example/'})], store);
    const barField = bar.byId['vorn-search'];
    barField.listeners.focus.forEach((f) => f());
    typeInto(barField, bar, 'p');
    typeInto(barField, bar, 'po');
    barField.listeners.blur.forEach((f) => f());
    const field = searchBox('p', 1);
    const main = page([field], store, []);
    assert.strictEqual(field.value, 'p');
    assert.deepStrictEqual(main.sent, []);
    main.window.openPage({target: field, key: 'Enter'});
    assert.strictEqual(store.getItem('vorn-typed'), null);
}

// Settings pages, and the way back to the main screen or the tab's page.
{
    const pages = [1, 2, 3, 5].map((n) => element('settings-page-' + n, {classes: ['hidden']}));
    const p = page(pages.concat([element('settings-left')]));
    p.window.showSettings(2, false);
    assert.deepStrictEqual(pages.map((e) => e.classList.has('hidden')), [true, false, true, true]);
    p.window.showSettings(-1, 'null');
    p.window.showSettings(-1, 'https%3A%2F%2Fbank.example%2F');
    assert.deepStrictEqual(p.sent, [D + 'command=MAIN', D + 'openurl=https%3A%2F%2Fbank.example%2F']);
}

// In a narrow window the open page hides the list: back shows the list
// again and leaves nothing; from the list, back leaves the settings.
{
    const pages = [1, 2, 3, 5].map((n) => element('settings-page-' + n, {classes: ['hidden']}));
    const left = element('settings-left', {offsetParent: {}});
    const p = page(pages.concat([left]));
    p.window.showSettings(3, false);
    assert.ok(left.classList.has('page-open'));
    left.offsetParent = null;  // the style hides the list beside an open page
    p.window.showSettings(-1, 'null');
    assert.deepStrictEqual(p.sent, []);
    assert.ok(!left.classList.has('page-open'));
    assert.deepStrictEqual(pages.map((e) => e.classList.has('hidden')), [true, true, true, true]);
    left.offsetParent = {};
    p.window.showSettings(-1, 'null');
    assert.deepStrictEqual(p.sent, [D + 'command=MAIN']);
}

// The open settings page is kept while the settings are drawn again (a
// language switch) or left for a run's own screens (a task of theirs); any
// other screen forgets it.
{
    const store = sessionStore();
    const settings = (bodyId) => {
        const pages = [1, 2, 3, 5, 6].map((n) => element('settings-page-' + n, {classes: ['hidden']}));
        const left = element('settings-left');
        return {pages, left, p: page(pages.concat([left]), store, undefined, {bodyId})};
    };
    const first = settings('vorn-settings');
    first.p.window.showSettings(6, false);
    const again = settings('vorn-settings');
    assert.deepStrictEqual(again.pages.map((e) => e.classList.has('hidden')), [true, true, true, true, false]);
    assert.ok(again.left.classList.has('page-open'));
    page([], store, undefined, {bodyId: 'vorn-auth'});
    page([], store, undefined, {bodyId: 'vorn-finish'});
    const back = settings('vorn-settings');
    assert.deepStrictEqual(back.pages.map((e) => e.classList.has('hidden')), [true, true, true, true, false]);
    page([], store, undefined, {bodyId: 'vorn-main'});
    const fresh = settings('vorn-settings');
    assert.deepStrictEqual(fresh.pages.map((e) => e.classList.has('hidden')), [true, true, true, true, true]);
    assert.ok(!fresh.left.classList.has('page-open'));
}

// Back to the list in a narrow window marks no item: a wider window then
// shows the list with nothing marked over an empty pane.
{
    const links = [3, 6].map((n) => Object.assign(element('link-' + n), {attributes: {onclick: 'showSettings(' + n + ', false); return false'}}));
    const pages = [1, 2, 3, 5, 6].map((n) => element('settings-page-' + n, {classes: ['hidden']}));
    const left = element('settings-left', {offsetParent: {}});
    const p = page(pages.concat([left]), sessionStore(), undefined, {all: {'#settings-left a[onclick]': links}});
    p.window.showSettings(6, false);
    assert.deepStrictEqual(links.map((l) => l.classList.has('active')), [false, true]);
    left.offsetParent = null;
    p.window.showSettings(-1, 'null');
    assert.deepStrictEqual(links.map((l) => l.classList.has('active')), [false, false]);
}

// A keyboard tap fills the next dot and shows OK; the link itself is not stopped.
{
    const dots = [element(''), element('')];
    const box = element('pin-box');
    box.children = dots;
    const ok = element('ok', {classes: ['hidden']});
    const p = page([box, ok]);
    assert.strictEqual(p.window.changePin(), true);
    assert.deepStrictEqual(dots.map((d) => d.classList.has('filled')), [true, false]);
    assert.strictEqual(ok.classList.has('hidden'), false);
    assert.deepStrictEqual(p.sent, []);
}

// Pictures chosen since the page was drawn get a dot each, ten at most.
{
    const box = element('pin-box');
    const p = page([box, element('ok', {classes: ['hidden']})]);
    for (let tap = 0; tap < 12; ++tap) {
        p.window.changePin();
    }
    assert.strictEqual(box.children.length, 10);
    assert.ok(box.children.every((d) => d.classList.has('filled')));
}

// A keyboard takes keys: its first picture has the focus, the arrows move it
// (four pictures a row, round the ends), Space chooses the focused one.
{
    const clicked = [];
    const document = {activeElement: null};
    const keys = [0, 1, 2, 3, 4, 5].map((n) => element('pin-' + n, {
        focus() { document.activeElement = this; },
        click() { clicked.push(this.id); },
    }));
    const layout = element('', {children: keys});
    document.selected = {'.code-layout': layout};
    page([element('pin-box')], undefined, undefined, document);
    assert.strictEqual(document.activeElement, keys[0]);
    const press = (key) => {
        let stopped = false;
        layout.listeners.keydown.forEach((handler) => handler({key, preventDefault: () => { stopped = true; }}));
        return stopped;
    };
    assert.ok(press('ArrowRight'));
    assert.strictEqual(document.activeElement, keys[1]);
    press('ArrowDown');
    assert.strictEqual(document.activeElement, keys[5]);
    press('ArrowDown');
    assert.strictEqual(document.activeElement, keys[3]);
    press('ArrowLeft');
    press(' ');
    assert.deepStrictEqual(clicked, ['pin-2']);
    // Other keys (Tab, Enter on the link) are the page's own.
    assert.ok(!press('Tab'));
}

// A bar button the keyboard reached keeps the focus on the page drawn again
// in its place, so that Enter pressed then uses it; after a mouse press the
// next page's focus starts afresh.
{
    const CONTROLS = 'a[href], button, input, select, textarea, summary, [tabindex]';
    const link = (document, command) => element('', {
        tagName: 'A',
        attributes: {href: D + 'command=' + command},
        matches: (selector) => selector.split(',').map((s) => s.trim()).includes('a[href]'),
        focus() { document.activeElement = this; },
    });
    const drawn = (store) => {
        const document = {handlers: {}};
        document.addEventListener = (type, handler) => { document.handlers[type] = handler; };
        const back = link(document, 'BROWSER_BACK');
        const forward = link(document, 'BROWSER_FORWARD');
        document.all = {[CONTROLS]: [back, forward]};
        const p = page([], store, undefined, document);
        return {document, back, forward, hide: p.hide};
    };
    const store = sessionStore();
    const first = drawn(store);
    first.document.handlers.keydown({key: 'Tab', target: first.document.body, preventDefault() {}});
    first.document.activeElement = first.forward;
    first.hide();
    const second = drawn(store);
    assert.strictEqual(second.document.activeElement, second.forward);
    // Drawn once more: the focus stays, though no key was pressed on this page.
    second.hide();
    const third = drawn(store);
    assert.strictEqual(third.document.activeElement, third.forward);
    third.document.handlers.mousedown({});
    third.hide();
    assert.strictEqual(drawn(store).document.activeElement, undefined);
}

// The page's own control links go out unchanged.
{
    const p = page([]);
    p.window.callVorn(D + 'command=SETTINGS');
    assert.deepStrictEqual(p.sent, [D + 'command=SETTINGS']);
}

// The catalogue address is put in by the client before the script is served.
assert.ok(source.includes("'CATALOG_ADDRESS'"));
console.log('vorn.js: all checks passed');
