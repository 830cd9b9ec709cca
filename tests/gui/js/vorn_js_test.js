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
        setSelectionRange() {},
        scrollIntoView() {},
        selectionStart: 0,
    }, extra || {});
}

function page(elements) {
    const byId = {};
    for (const e of elements) byId[e.id] = e;
    const sent = [];
    const window = {
        location: {
            set href(url) { sent.push(url); },
            get href() { return 'vorndirective://vorndirective'; },
        },
    };
    const document = {
        readyState: 'complete',
        body: element('body'),
        getElementById: (id) => byId[id] || null,
        querySelectorAll: () => [],
        createElement: () => element(''),
        addEventListener: () => {},
    };
    vm.runInNewContext(source, {window, document, encodeURIComponent, parseInt, String, Array});
    return {window, byId, sent};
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
    assert.deepStrictEqual(p.sent, [D + 'websearch=a%26b%20c&position=3', D + 'search=a%26b%20c', D + 'search=']);
    assert.strictEqual(field.value, '');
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

// The page's own control links go out unchanged.
{
    const p = page([]);
    p.window.callVorn(D + 'command=SETTINGS');
    assert.deepStrictEqual(p.sent, [D + 'command=SETTINGS']);
}

// The catalogue address is put in by the client before the script is served.
assert.ok(source.includes("'CATALOG_ADDRESS'"));
console.log('vorn.js: all checks passed');
