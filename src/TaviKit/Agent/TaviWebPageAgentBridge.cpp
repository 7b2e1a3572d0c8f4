/*
 * Builds the JavaScript an agent runs in a web page to snapshot, read, inspect, click, fill, press
 * keys and scroll, and turns the snapshot's JSON answer into compact text. Each public *Script
 * function clamps or quotes its inputs into named constants, and script() joins them with shared
 * helper sources and a body inside one guarded, immediately called function, so evaluating a
 * script gives a JSON string. The snapshot stores its element map and its result on window; findEl
 * reads that map, so refs such as @e3 resolve only after a snapshot. isRiskyAction screens an
 * action's text for risky English and Turkish words.
 */
#include "TaviKit/Agent/TaviWebPageAgentBridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace TaviWebPageAgentBridge {

namespace {

// Page text: the root's inner text split at runs of line breaks, each line's white space
// collapsed, empty lines dropped.
const char pageLinesFunction[] = R"JS(
  function pageLines(root) {
    const raw = root ? String(root.innerText || '') : '';
    return raw.split(/[\r\n]+/).map(function(line) { return line.replace(/\s+/g, ' ').trim(); })
      .filter(function(line) { return line.length > 0; });
  }
)JS";

// Shared by the inspect, click and fill scripts.
const char findFunctions[] = R"JS(
  function normalizeRef(target) {
    return /^@[0-9]+$/.test(target) ? '@e' + target.slice(1) : target;
  }
  function findEl(target) {
    if (!target) return null;
    const ref = normalizeRef(target);
    if (ref.charAt(0) === '@') {
      const map = window.__taviRefMap;
      if (map && typeof map.has === 'function' && map.has(ref)) {
        const el = map.get(ref);
        return el && el.isConnected ? el : null;
      }
    }
    if (target.slice(0, 5).toLowerCase() === 'text=') {
      const needle = target.slice(5).trim().toLowerCase();
      let best = null;
      const candidates = document.querySelectorAll('a, button, [role="button"], [role="listitem"], [role="row"], span, div');
      for (const el of candidates) {
        const raw = el.innerText || el.getAttribute('aria-label') || '';
        const text = String(raw).replace(/\s+/g, ' ').trim().toLowerCase();
        if (!text) continue;
        if (text === needle) return el;
        if (text.includes(needle) && (!best || text.length < String(best.innerText || '').length)) best = el;
      }
      return best;
    }
    try {
      return document.querySelector(target);
    } catch (e) {
      return null;
    }
  }
)JS";

// Used by the click and fill scripts.
const char highlightFunction[] = R"JS(
  function showHighlightRing(el, badge) {
    try {
      if (!el || !document.body) return;
      const box = el.getBoundingClientRect();
      if (box.width < 2 || box.height < 2) return;
      document.querySelectorAll('[id="__taviAgentHighlightRing"]').forEach(function(old) { old.remove(); });
      const ring = document.createElement('div');
      ring.id = '__taviAgentHighlightRing';
      const s = ring.style;
      s.position = 'fixed';
      s.left = Math.max(0, box.left - 3) + 'px';
      s.top = Math.max(0, box.top - 3) + 'px';
      s.width = (box.width + 6) + 'px';
      s.height = (box.height + 6) + 'px';
      s.border = '2px solid #38E8FF';
      s.borderRadius = '8px';
      s.boxShadow = '0 0 0 3px rgba(56,232,255,0.22), 0 4px 16px rgba(0,0,0,0.28)';
      s.pointerEvents = 'none';
      s.zIndex = '2147483647';
      s.transition = 'opacity 0.35s ease-out';
      if (badge) {
        const pill = document.createElement('div');
        pill.textContent = 'AI \u00B7 ' + Array.from(String(badge)).slice(0, 36).join('');
        const p = pill.style;
        p.position = 'absolute';
        p.top = '-22px';
        p.left = '0';
        p.background = '#071921';
        p.color = '#38E8FF';
        p.border = '1px solid rgba(56,232,255,0.65)';
        p.borderRadius = '999px';
        p.padding = '2px 8px';
        p.font = '600 10px -apple-system,BlinkMacSystemFont,sans-serif';
        p.whiteSpace = 'nowrap';
        p.boxShadow = '0 2px 8px rgba(0,0,0,0.35)';
        ring.appendChild(pill);
      }
      document.body.appendChild(ring);
      setTimeout(function() { try { ring.style.opacity = '0'; } catch (e) {} }, 1250);
      setTimeout(function() { try { ring.remove(); } catch (e) {} }, 1650);
    } catch (e) {}
  }
)JS";

// Searches the document and the open shadow roots it finds, stopping once 40 roots are collected,
// and numbers each visible element matching the MODE selector as @e1, @e2 and so on in the order
// found, keeping at most MAX_NODES and storing ref to element in window.__taviRefMap for findEl.
// An element with no label is kept only when it is an input, textarea or editable region, and a
// secret field's value shows only as a mask. With DIFF set and a previous snapshot of the same
// URL, it returns only unseen element lines, a count of vanished ones and new text lines.
const char snapshotBody[] = R"JS(
  function collectDeepRoots() {
    const roots = [document];
    const seen = new Set();
    for (let i = 0; i < roots.length && roots.length < 40; i++) {
      let all;
      try {
        all = roots[i].querySelectorAll('*');
      } catch (e) {
        continue;
      }
      for (const el of all) {
        const shadow = el.shadowRoot;
        if (shadow && !seen.has(shadow)) {
          seen.add(shadow);
          roots.push(shadow);
        }
      }
    }
    return roots;
  }
  function isVisible(el) {
    try {
      const box = el.getBoundingClientRect();
      if (!box) return false;
      const style = window.getComputedStyle(el);
      if (!style || style.display === 'none' || style.visibility === 'hidden' || Number(style.opacity) === 0) return false;
      return box.width > 1 && box.height > 1;
    } catch (e) {
      return false;
    }
  }
  function clean(text, maxLen) {
    const t = String(text || '').replace(/\s+/g, ' ').trim();
    return t.length > maxLen ? t.slice(0, maxLen) + '\u2026' : t;
  }
  // A page's text inside double quotes in an element line: a quote or backslash in it is
  // escaped and a control or line-separating character written as \uXXXX, so that no label
  // can end its quotes or its line and forge another element.
  function quoted(text) {
    return '"' + String(text).replace(/[\\"]/g, function(c) { return '\\' + c; })
      .replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g, function(c) {
        return '\\u' + ('000' + c.charCodeAt(0).toString(16)).slice(-4);
      }) + '"';
  }
  // Fields whose value is a secret: passwords, card numbers and codes, one-time codes.
  const SECRET_AUTOCOMPLETE = ['cc-number', 'cc-csc', 'one-time-code'];
  function holdsSecret(el, type) {
    if (type === 'password') return true;
    const tokens = String(el.getAttribute('autocomplete') || '').toLowerCase().split(/\s+/);
    return tokens.some(function(token) { return SECRET_AUTOCOMPLETE.indexOf(token) >= 0; });
  }
  const SELECTORS = {
    all: 'a[href], button, input, textarea, select, [role="button"], [role="textbox"], [role="listitem"], [role="row"], [contenteditable="true"], [tabindex="0"]',
    forms: 'input, textarea, select, [role="textbox"], [contenteditable="true"], button[type="submit"]',
    buttons: 'button, [role="button"], input[type="submit"], input[type="button"]',
    links: 'a[href]'
  };
  const selector = Object.prototype.hasOwnProperty.call(SELECTORS, MODE) ? SELECTORS[MODE] : SELECTORS.all;
  const refMap = new Map();
  window.__taviRefMap = refMap;
  const taken = new Set();
  const elements = [];
  collect: for (const root of collectDeepRoots()) {
    let matches;
    try {
      matches = root.querySelectorAll(selector);
    } catch (e) {
      continue;
    }
    for (const el of matches) {
      if (taken.has(el) || !isVisible(el)) continue;
      taken.add(el);
      if (elements.length >= MAX_NODES) break collect;
      const tag = String(el.tagName || '').toLowerCase();
      const type = String(el.getAttribute('type') || '').toLowerCase();
      const role = el.getAttribute('role') || '';
      const aria = clean(el.getAttribute('aria-label') || el.getAttribute('title') || '', 80);
      const placeholder = clean(el.getAttribute('placeholder') || '', 60);
      const text = clean(el.innerText || el.textContent || '', 90);
      const isField = tag === 'input' || tag === 'textarea' || tag === 'select';
      let value = '';
      if (isField) {
        if (holdsSecret(el, type)) value = el.value ? '\u2022\u2022\u2022\u2022' : '';
        else value = clean(el.value || '', 60);
      }
      const label = aria || text || placeholder || el.getAttribute('data-testid') || '';
      const editable = el.isContentEditable === true;
      if (!label && !(tag === 'input' || tag === 'textarea' || editable)) continue;
      const ref = '@e' + (elements.length + 1);
      refMap.set(ref, el);
      let kind = tag;
      if (editable || role === 'textbox') kind = 'textbox';
      else if (role === 'button') kind = 'button';
      else if (tag === 'input' && type) kind = 'input:' + type;
      const parts = [ref, '[' + kind + ']'];
      if (label) parts.push(quoted(label));
      if (value) parts.push('val=' + quoted(value));
      if (el.disabled === true || el.getAttribute('aria-disabled') === 'true') parts.push('(disabled)');
      elements.push(parts.join(' '));
    }
  }
  const lines = pageLines(document.querySelector('main, [role="main"], #main') || document.body);
  let text = lines.join('\n');
  if (text.length > MAX_TEXT) text = text.slice(0, MAX_TEXT) + '\n\u2026[truncated]';
  const url = String(location.href);
  const title = String(document.title || '');
  const previous = window.__taviLastSnapshot;
  window.__taviLastSnapshot = { url: url, title: title, elements: elements, lines: lines };
  if (DIFF && previous && previous.url === url) {
    const before = new Set(Array.isArray(previous.elements) ? previous.elements : []);
    const now = new Set(elements);
    const addedElements = elements.filter(function(line) { return !before.has(line); });
    let removedCount = 0;
    before.forEach(function(line) { if (!now.has(line)) removedCount++; });
    const beforeLines = new Set(Array.isArray(previous.lines) ? previous.lines : []);
    let addedText = lines.filter(function(line) { return !beforeLines.has(line); }).join('\n');
    if (addedText.length > MAX_TEXT) addedText = addedText.slice(addedText.length - MAX_TEXT);
    const unchanged = addedElements.length === 0 && removedCount === 0 && addedText.length === 0 && previous.title === title;
    return JSON.stringify({ ok: true, isDiff: true, unchanged: unchanged, title: title, url: url,
      nodeCount: elements.length, addedElements: addedElements, removedCount: removedCount, addedText: addedText });
  }
  return JSON.stringify({ ok: true, isDiff: false, title: title, url: url, nodeCount: elements.length,
    elements: elements, text: text });
)JS";

// Returns the text of the first main-like container, or of the body; when longer than MAX it keeps
// the last MAX characters, so the newest end of a conversation survives.
const char extractTextBody[] = R"JS(
  const root = document.querySelector('#main, main, [role="main"], .messages-layout, [data-testid="conversation-panel-messages"]') || document.body;
  let text = pageLines(root).join('\n');
  if (text.length > MAX) text = text.slice(text.length - MAX);
  return JSON.stringify({ ok: true, title: String(document.title || ''), url: String(location.href), text: text });
)JS";

// Reports whether TARGET resolves, with a label joined from the element's non-empty aria-label,
// title, test id and first 80 characters of text, without changing the page.
const char inspectBody[] = R"JS(
  const el = findEl(TARGET);
  if (!el) return JSON.stringify({ ok: false, found: false, label: '' });
  const parts = [el.getAttribute('aria-label'), el.getAttribute('title'), el.getAttribute('data-testid'),
    String(el.innerText || '').slice(0, 80)].filter(function(part) { return !!part; });
  return JSON.stringify({ ok: true, found: true, tag: String(el.tagName || '').toLowerCase(), label: parts.join(' ') });
)JS";

// Scrolls the target to the center, focuses it, flashes the highlight ring labeled with BADGE or
// the element's text, then clicks; an exception from click comes back as ok false with its
// message, and `clicked` holds the resolved text of at most 80 characters.
const char clickBody[] = R"JS(
  const el = findEl(TARGET);
  if (!el) return JSON.stringify({ ok: false, error: 'Target not found: ' + TARGET });
  try { el.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' }); } catch (e) {}
  try { el.focus(); } catch (e) {}
  const resolved = String(el.getAttribute('aria-label') || el.innerText || el.tagName || '')
    .replace(/\s+/g, ' ').trim().slice(0, 80);
  showHighlightRing(el, BADGE || resolved || 'Click');
  try {
    el.click();
  } catch (e) {
    return JSON.stringify({ ok: false, error: String(e) });
  }
  return JSON.stringify({ ok: true, clicked: resolved });
)JS";

// A given target that is not found types nothing; only a blank one falls back to the composer.
const char fillBody[] = R"JS(
  const FALLBACK = ['footer [contenteditable="true"][role="textbox"]', '[data-testid="conversation-compose-box-input"]',
    '#editable-message-text', '[role="textbox"][contenteditable="true"]', 'textarea', 'input[type="text"]', 'input[type="search"]'];
  let el = findEl(TARGET);
  if (!el && !TARGET.trim()) {
    for (const fallback of FALLBACK) {
      el = document.querySelector(fallback);
      if (el) break;
    }
  }
  if (!el) return JSON.stringify({ ok: false, error: 'Input element not found: ' + TARGET });
  try { el.scrollIntoView({ block: 'center', behavior: 'instant' }); } catch (e) {}
  try { el.focus(); } catch (e) {}
  showHighlightRing(el, BADGE || 'Draft');
  const tag = String(el.tagName || '').toLowerCase();
  if (el.isContentEditable) {
    try {
      const range = document.createRange();
      range.selectNodeContents(el);
      const selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      if (!document.execCommand('insertText', false, VALUE)) {
        el.textContent = VALUE;
        el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: VALUE }));
      }
    } catch (e) {
      el.textContent = VALUE;
      el.dispatchEvent(new Event('input', { bubbles: true }));
    }
    return JSON.stringify({ ok: true, mode: 'contenteditable', length: VALUE.length });
  }
  if (tag === 'input' || tag === 'textarea') {
    const prototype = tag === 'textarea' ? window.HTMLTextAreaElement.prototype : window.HTMLInputElement.prototype;
    const descriptor = Object.getOwnPropertyDescriptor(prototype, 'value');
    if (descriptor && descriptor.set) descriptor.set.call(el, VALUE);
    else el.value = VALUE;
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
    return JSON.stringify({ ok: true, mode: tag, length: VALUE.length });
  }
  return JSON.stringify({ ok: false, error: 'Target is not an editable field (' + tag + ')' });
)JS";

// Sends keydown, keypress and keyup with KEY as both key and code to the focused element, or else
// the body; it reports ok whether or not the page acted on the events, since dispatchEvent's
// result is not read.
const char pressKeyBody[] = R"JS(
  const target = document.activeElement || document.body;
  if (target) {
    for (const type of ['keydown', 'keypress', 'keyup'])
      target.dispatchEvent(new KeyboardEvent(type, { key: KEY, code: KEY, bubbles: true, cancelable: true }));
  }
  return JSON.stringify({ ok: true, key: KEY });
)JS";

// Scrolls the first matching message or main container, else the document's scrolling element. DIR
// "top" and "bottom" jump to the ends, "up" moves PX upward, and any other value moves PX down.
// progressPercent divides scrollTop by the scrollable range, at least 1 so it never divides by
// zero: 500 of 1000 scrollable pixels gives 50.
const char scrollBody[] = R"JS(
  const scroller = document.querySelector('[data-testid="conversation-panel-messages"], .MessageList, [role="main"], main')
    || document.scrollingElement || document.documentElement;
  if (!scroller) return JSON.stringify({ ok: false, error: 'No scrollable container' });
  if (DIR === 'top') scroller.scrollTo({ top: 0, behavior: 'instant' });
  else if (DIR === 'bottom') scroller.scrollTo({ top: scroller.scrollHeight, behavior: 'instant' });
  else if (DIR === 'up') scroller.scrollBy({ top: -PX, behavior: 'instant' });
  else scroller.scrollBy({ top: PX, behavior: 'instant' });
  const progressPercent = Math.round(scroller.scrollTop / Math.max(1, scroller.scrollHeight - scroller.clientHeight) * 100);
  return JSON.stringify({ ok: true, direction: DIR, progressPercent: progressPercent });
)JS";

// Anything a script did not foresee still comes back as an answer, never as an exception.
const char guardOpen[] = "\n  try {";
// Closes the try that guardOpen opens and the function that script() opens, then calls it, so
// every script's parts must include guardOpen once, before its body, for the braces to match.
const char guardClose[] = R"JS(
  } catch (e) {
    return JSON.stringify({ ok: false, error: String(e) });
  }
})()
)JS";

// One `const` line put before a script's parts; `value` is pasted in as it is, so callers pass
// numbers, true or false, or jsonStringLiteral output.
struct Constant {
    const char *name;
    QString value; // JavaScript source
};

// Example: constants {MAX, "500"} with parts pageLinesFunction, guardOpen and extractTextBody give
// "(function() {", "const MAX = 500;", the helper, "try {", the body, then the catch and "})()";
// trimming removes only the outer white space.
QString script(std::initializer_list<Constant> constants, std::initializer_list<const char *> parts)
{
    QString source = QStringLiteral("(function() {\n");
    for (const Constant &constant : constants)
        source += QStringLiteral("  const ") + QLatin1String(constant.name) + QStringLiteral(" = ") + constant.value
                  + QStringLiteral(";\n");
    for (const char *part : parts)
        source += QString::fromUtf8(part);
    source += QLatin1String(guardClose);
    return source.trimmed();
}

QString number(int value)
{
    return QString::number(value);
}

// Markup fragments matched anywhere in the lower-cased text, unlike riskyPatterns, which must
// stand at word-like boundaries; since the joined text is lower-cased first, a page's
// aria-label="Send" matches too.
const QStringList riskyMarkers = {
    QStringLiteral("data-testid=\"send\""), QStringLiteral("data-icon=\"send\""), QStringLiteral("aria-label=\"send\""),
    QStringLiteral("aria-label=\"gönder\""), QStringLiteral("send-button"),   QStringLiteral("message-send"),
};

// English and Turkish words and phrases, with and without Turkish letters, for sending, replying,
// paying, ordering, deleting, removing, blocking, reporting and transferring; matchesRiskyText
// decides where in the text they must stand.
const QStringList riskyPatterns = {
    QStringLiteral("send"),     QStringLiteral("gönder"),     QStringLiteral("gonder"),   QStringLiteral("reply"),
    QStringLiteral("yanıtla"),  QStringLiteral("pay"),        QStringLiteral("öde"),      QStringLiteral("ode"),
    QStringLiteral("checkout"), QStringLiteral("buy"),        QStringLiteral("satın al"), QStringLiteral("satin al"),
    QStringLiteral("purchase"), QStringLiteral("order"),      QStringLiteral("sipariş"),  QStringLiteral("delete"),
    QStringLiteral("sil"),      QStringLiteral("remove"),     QStringLiteral("kaldır"),   QStringLiteral("kaldir"),
    QStringLiteral("block"),    QStringLiteral("engelle"),    QStringLiteral("report"),   QStringLiteral("şikayet"),
    QStringLiteral("transfer"), QStringLiteral("confirm payment"), QStringLiteral("onayla ve öde"),
};

// A strict reading of the snapshot's members: a value of another type counts as absent.
std::optional<qint64> integerValue(const QJsonValue &value)
{
    // QJsonValue keeps every number as a double; a value that changes on the round trip through
    // qint64 is rejected, so 3.0 gives 3 and 3.5 gives nothing.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

QString textValue(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

QStringList textArray(const QJsonValue &value)
{
    QStringList texts;
    if (!value.isArray())
        return texts;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array) {
        // A single non-string item makes the whole array count as absent, so a list is taken only
        // when every entry is text.
        if (!item.isString())
            return {};
        texts.append(item.toString());
    }
    return texts;
}

} // namespace

// The limits are clamped before they reach the page: maxNodes 500 becomes 200 and maxTextChars 100
// becomes 400. mode goes in as a JSON string, and one that names no known selector set falls back
// to "all" inside the script.
QString snapshotScript(int maxNodes, int maxTextChars, const QString &mode, bool diff)
{
    return script({{"MAX_NODES", number(qBound(10, maxNodes, 200))},
                   {"MAX_TEXT", number(qBound(400, maxTextChars, 16000))},
                   {"MODE", jsonStringLiteral(mode)},
                   {"DIFF", diff ? QStringLiteral("true") : QStringLiteral("false")}},
                  {pageLinesFunction, guardOpen, snapshotBody});
}

// maxChars is clamped to 500 through 20000 before it becomes MAX.
QString extractTextScript(int maxChars)
{
    return script({{"MAX", number(qBound(500, maxChars, 20000))}}, {pageLinesFunction, guardOpen, extractTextBody});
}

// Uses findFunctions for findEl but no highlight helper; the target goes in only as a quoted JSON
// literal, so quotes or line breaks in it cannot end the literal.
QString inspectTargetScript(const QString &target)
{
    return script({{"TARGET", jsonStringLiteral(target)}}, {findFunctions, guardOpen, inspectBody});
}

// A missing label becomes an empty BADGE, and the click body then labels the ring with the
// element's text or "Click".
QString clickScript(const QString &target, const std::optional<QString> &label)
{
    return script({{"TARGET", jsonStringLiteral(target)}, {"BADGE", jsonStringLiteral(label.value_or(QString()))}},
                  {findFunctions, highlightFunction, guardOpen, clickBody});
}

// Unlike click, a missing label becomes "Draft" here; the fill body also turns an empty label into
// "Draft".
QString fillScript(const QString &target, const QString &value, const std::optional<QString> &label)
{
    return script({{"TARGET", jsonStringLiteral(target)},
                   {"VALUE", jsonStringLiteral(value)},
                   {"BADGE", jsonStringLiteral(label.value_or(QStringLiteral("Draft")))}},
                  {findFunctions, highlightFunction, guardOpen, fillBody});
}

// The key text is passed through unchanged and serves as both the event's key and code.
QString pressKeyScript(const QString &key)
{
    return script({{"KEY", jsonStringLiteral(key)}}, {guardOpen, pressKeyBody});
}

// The direction is lower-cased so "UP" works like "up", and amount is clamped to 80 through 3000
// pixels; it has no effect for "top" and "bottom".
QString scrollScript(const QString &direction, int amount)
{
    return script({{"DIR", jsonStringLiteral(direction.toLower())}, {"PX", number(qBound(80, amount, 3000))}},
                  {guardOpen, scrollBody});
}

// Lower case the Turkish way: "İ" is "i" and "I" is "ı" (the default lower case gives "i" plus a
// combining dot for "İ", so "SİL" would not read as "sil", and "i" for "I", so "YANITLA" would
// not read as "yanıtla").
static QString turkishLower(QString text)
{
    // Both replacements run before toLower, which would otherwise map these two letters the
    // default way.
    text.replace(QChar(0x0130), QLatin1Char('i'));
    text.replace(QLatin1Char('I'), QChar(0x0131));
    return text.toLower();
}

static bool matchesRiskyText(const QString &haystack)
{
    // Empty text never counts; otherwise a marker anywhere, or a pattern as the whole text, as a
    // space-separated middle word, as the first or last word, right after "=" or alone in double
    // quotes, makes the action risky. Example: "button send now" matches "send" as a middle word,
    // while "sender" alone matches nothing.
    if (haystack.isEmpty())
        return false;
    for (const QString &marker : riskyMarkers) {
        if (haystack.contains(marker))
            return true;
    }
    for (const QString &pattern : riskyPatterns) {
        if (haystack == pattern || haystack.contains(QLatin1Char(' ') + pattern + QLatin1Char(' '))
            || haystack.startsWith(pattern + QLatin1Char(' ')) || haystack.endsWith(QLatin1Char(' ') + pattern)
            || haystack.contains(QLatin1Char('=') + pattern)
            || haystack.contains(QLatin1Char('"') + pattern + QLatin1Char('"')))
            return true;
    }
    return false;
}

bool isRiskyAction(const QString &target, const std::optional<QString> &label,
                   const std::optional<QString> &resolvedElementText)
{
    // Target, label and resolved text are joined with spaces so each piece's words meet at word
    // boundaries; a missing piece leaves an empty slot, and trimming removes spaces only at the
    // ends.
    const QString joined =
        target + QLatin1Char(' ') + label.value_or(QString()) + QLatin1Char(' ') + resolvedElementText.value_or(QString());
    // Both foldings: an English "SEND" and a Turkish "SİL" or "YANITLA" are each caught by one.
    return matchesRiskyText(joined.toLower().trimmed()) || matchesRiskyText(turkishLower(joined).trimmed());
}

// A page's text on one line of the compact text: a character that ends a line (or that a
// reader may take for one) is written as an escape, so no title, address or element line can
// start a line of its own.
static QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            line += QStringLiteral("\\n");
        else if (u == u'\r')
            line += QStringLiteral("\\r");
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            line += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

// A page's text that is lines by design (its content): each line as oneLine gives it.
static QString pageLines(const QString &text)
{
    // Splitting at \n first keeps the content's own line breaks, while a \r or line separator
    // inside a line is still escaped.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = oneLine(line);
    return lines.join(QLatin1Char('\n'));
}

static QStringList oneLineEach(QStringList lines)
{
    for (QString &line : lines)
        line = oneLine(line);
    return lines;
}

QString formatCompactSnapshot(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Any answer that is not a JSON object is passed through unchanged rather than being
    // formatted.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return json;
    const QJsonObject snapshot = document.object();
    // Every page-supplied string goes through oneLine or pageLines before it joins the output; an
    // empty title reads "(untitled)".
    QString title = oneLine(textValue(snapshot.value(QStringLiteral("title"))));
    if (title.isEmpty())
        title = QStringLiteral("(untitled)");
    const QString page = title + QStringLiteral(" | ") + oneLine(textValue(snapshot.value(QStringLiteral("url"))));
    const QJsonValue isDiff = snapshot.value(QStringLiteral("isDiff"));
    const QJsonValue unchanged = snapshot.value(QStringLiteral("unchanged"));

    QStringList lines;
    // isDiff and unchanged count only as real JSON booleans; the string "true" counts as false.
    if (isDiff.isBool() && isDiff.toBool()) {
        if (unchanged.isBool() && unchanged.toBool())
            return QStringLiteral("PAGE (DIFF \u00B7 UNCHANGED): ") + page + QStringLiteral("\nNo changes since previous snapshot.");
        const QStringList added = oneLineEach(textArray(snapshot.value(QStringLiteral("addedElements"))));
        // Missing or non-integer counts fall back: removedCount to 0 and nodeCount to the number
        // of added lines.
        const qint64 removed = integerValue(snapshot.value(QStringLiteral("removedCount"))).value_or(0);
        const QString newText = pageLines(textValue(snapshot.value(QStringLiteral("addedText"))));
        const qint64 total = integerValue(snapshot.value(QStringLiteral("nodeCount"))).value_or(added.size());
        // Example header: "PAGE (DIFF): Title | url [total refs: 42, +3/-1]" for 42 elements in
        // all, 3 new and 1 gone.
        lines << QStringLiteral("PAGE (DIFF): ") + page + QStringLiteral(" [total refs: ") + QString::number(total)
                     + QStringLiteral(", +") + QString::number(added.size()) + QStringLiteral("/-") + QString::number(removed)
                     + QStringLiteral("]");
        if (!added.isEmpty()) {
            lines << QStringLiteral("NEW REFS (") + QString::number(added.size()) + QStringLiteral("):");
            lines << added;
        }
        if (!newText.isEmpty())
            lines << QStringLiteral("NEW CONTENT:") << newText;
        return lines.join(QLatin1Char('\n'));
    }
    // A full snapshot lists the element lines under REFS and the page text under CONTENT, each
    // section left out when empty, so a page with neither gives only the PAGE line.
    const QStringList elements = oneLineEach(textArray(snapshot.value(QStringLiteral("elements"))));
    const QString text = pageLines(textValue(snapshot.value(QStringLiteral("text"))));
    lines << QStringLiteral("PAGE: ") + page;
    if (!elements.isEmpty()) {
        lines << QStringLiteral("REFS (") + QString::number(elements.size()) + QStringLiteral("):");
        lines << elements;
    }
    if (!text.isEmpty())
        lines << QStringLiteral("CONTENT:") << text;
    return lines.join(QLatin1Char('\n'));
}

QString jsonStringLiteral(const QString &text)
{
    // QJsonDocument serializes only arrays and objects, so the text is wrapped in a one-item array
    // and the brackets are cut off, leaving a quoted, escaped string literal.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Output that is not the expected bracketed form gives an empty string literal instead of a
    // broken one.
    if (array.size() < 2 || !array.startsWith('[') || !array.endsWith(']'))
        return QStringLiteral("\"\"");
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    // Escaping "/" stops a "</script>" in the text from closing an enclosing script tag; U+2028
    // and U+2029 are valid in JSON strings but are escaped because older JavaScript takes them as
    // line ends inside string literals.
    literal.replace(QLatin1Char('/'), QStringLiteral("\\/"));
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

} // namespace TaviWebPageAgentBridge
