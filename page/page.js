// The page's behaviour: an answer on every keystroke, and a file of numbers answered as a CSV.
// Every text that comes from the service goes into the page as text (textContent), never as
// markup: operators' names hold quotes, and a registry row could hold anything.
'use strict';

const kNoNumber = 'Указан некорректный номер телефона';
const kUnknownOperator = 'Неизвестный оператор (или некорректный номер телефона)';
const kLabels = {
    operator: 'Оператор',
    region: 'Регион',
    territory: 'Территория',
    tax_number: 'ИНН',
    kind: 'Вид номера',
    timezone: 'Часовой пояс',
    date: 'Дата регистрации',
    site: 'Сайт оператора',
    sms: 'Отправка SMS',
};
const kKinds = {
    mobile: 'мобильный',
    geographic: 'городской (географический)',
    freephone: 'бесплатный для звонящего (8 800)',
    'non-geographic': 'негеографический (8 80x)',
};
// Keystrokes closer together than this are answered once; an answer still comes well within
// the 50 ms a reader notices.
const kDebounceMs = 15;
const kPreviewRows = 20;
// A sensible hour to call, local time at the number: from 8:00 up to 21:00.
const kCallFrom = 8;
const kCallUntil = 21;

const $ = (id) => document.getElementById(id);

function el(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined) node.textContent = text;
    if (className) node.className = className;
    return node;
}

function grouped(number) {
    return '+7 ' + number.slice(0, 3) + ' ' + number.slice(3, 6) + ' ' + number.slice(6);
}

// The clock at the number now, and whether it is an hour to call; null without a zone.
function localTime(zone, now) {
    if (!zone) return null;
    try {
        const parts = new Intl.DateTimeFormat('ru-RU', {
            timeZone: zone, hour: '2-digit', minute: '2-digit', hourCycle: 'h23',
        }).formatToParts(now);
        const hour = Number(parts.find((p) => p.type === 'hour').value);
        const minute = parts.find((p) => p.type === 'minute').value;
        return { text: hour + ':' + minute, callable: hour >= kCallFrom && hour < kCallUntil };
    } catch (e) {
        return null;  // a zone this browser does not know
    }
}

function row(list, label, value, className) {
    list.append(el('dt', label));
    const dd = typeof value === 'string' ? el('dd', value, className) : value;
    list.append(dd);
}

function link(url) {
    const dd = el('dd');
    if (/^https?:\/\//i.test(url)) {
        const a = el('a', url);
        a.href = url;
        a.rel = 'noopener noreferrer';
        dd.append(a);
    } else {
        dd.textContent = url;
    }
    return dd;
}

// The answer as nodes: what the server renders for a page without JavaScript, and the local
// time besides.
function render(answer, now) {
    const box = document.createDocumentFragment();
    if (answer.verdict === 'NoNumber') {
        box.append(el('p', kNoNumber, 'message'));
        return box;
    }
    if (answer.verdict !== 'Found' && answer.verdict !== 'NotFound') return box;
    const list = el('dl');
    const found = answer.verdict === 'Found';
    row(list, 'Номер', found ? grouped(answer.number) : '+7 ' + answer.number, 'phone');
    if (!found) row(list, 'Оператор', kUnknownOperator, 'message');
    for (const [key, label] of Object.entries(kLabels)) {
        const value = answer[key];
        if (!value) continue;
        if (key === 'kind') row(list, label, kKinds[value] || value);
        else if (key === 'site' || key === 'sms') row(list, label, link(value));
        else row(list, label, value);
    }
    const time = localTime(answer.timezone, now);
    if (time) {
        const dd = el('dd');
        dd.append(time.text + ', ');
        dd.append(time.callable ? el('span', 'удобное время для звонка', 'good')
                                : el('span', 'неудобное время для звонка', 'bad'));
        row(list, 'Местное время', dd);
    }
    box.append(list);
    return box;
}

function shareLink(text) {
    return text ? '?number=' + encodeURIComponent(text) : './';
}

function setUpLookup() {
    const input = $('number');
    const answer = $('answer');
    const share = $('share');
    let controller = null;
    let timer = 0;
    let lastKey = 0;

    async function lookUp(text) {
        if (controller) controller.abort();
        share.href = shareLink(text);
        history.replaceState(null, '', shareLink(text));
        if (!text.trim()) {
            controller = null;
            answer.replaceChildren();
            return;
        }
        const mine = new AbortController();
        controller = mine;
        try {
            const response = await fetch('lookup?number=' + encodeURIComponent(text),
                                         { signal: mine.signal, headers: { Accept: 'application/json' } });
            const body = await response.json();
            if (mine.signal.aborted) return;
            if (!response.ok) {
                answer.replaceChildren(el('p', body.error || response.statusText, 'message'));
                return;
            }
            answer.replaceChildren(render(body, new Date()));
            // How long the answer took after the last key, for whoever measures the page.
            if (lastKey) performance.measure('answer', { start: lastKey, end: performance.now() });
        } catch (e) {
            if (e.name !== 'AbortError') {
                answer.replaceChildren(el('p', 'Сервис не ответил: ' + e.message, 'message'));
            }
        }
    }

    input.addEventListener('input', () => {
        lastKey = performance.now();
        clearTimeout(timer);
        timer = setTimeout(() => lookUp(input.value), kDebounceMs);
    });
    $('lookup').addEventListener('submit', (event) => {
        event.preventDefault();
        clearTimeout(timer);
        lookUp(input.value);
    });
    // A page the server answered shows the local time too.
    if (input.value) lookUp(input.value);
}

// The separator of a header line: the commonest of ';', ',' and tab outside quotes.
function separatorOf(line) {
    const counts = { ';': 0, ',': 0, '\t': 0 };
    let quoted = false;
    for (const c of line) {
        if (c === '"') quoted = !quoted;
        else if (!quoted && c in counts) counts[c] += 1;
    }
    let best = null;
    for (const c of [';', ',', '\t']) {
        if (counts[c] > 0 && (best === null || counts[c] > counts[best])) best = c;
    }
    return best;
}

// One CSV line's fields (RFC 4180 quotes).
function fields(line, separator) {
    const out = [];
    let field = '';
    let quoted = false;
    for (let i = 0; i < line.length; i += 1) {
        const c = line[i];
        if (quoted) {
            if (c === '"' && line[i + 1] === '"') { field += '"'; i += 1; }
            else if (c === '"') quoted = false;
            else field += c;
        } else if (c === '"') quoted = true;
        else if (c === separator) { out.push(field); field = ''; }
        else field += c;
    }
    out.push(field);
    return out;
}

function decode(bytes) {
    try {
        return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (e) {
        return new TextDecoder('windows-1251').decode(bytes);
    }
}

function countLines(text) {
    let lines = 0;
    for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) lines += 1;
    if (text.length > 0 && !text.endsWith('\n')) lines += 1;
    return lines;
}

function setUpFile() {
    const section = $('file');
    const drop = $('drop');
    const chooser = $('chooser');
    const columns = $('columns');
    const column = $('column');
    const work = $('work');
    const progress = $('progress');
    const count = $('count');
    const status = $('status');
    const save = $('save');
    const previewBox = $('preview-box');
    const preview = $('preview');
    let pending = null;
    let controller = null;
    section.hidden = false;

    function showPreview(text) {
        const lines = text.split('\n').slice(0, kPreviewRows + 1).filter((l) => l !== '');
        if (lines.length === 0) return;
        const head = el('tr');
        for (const name of fields(lines[0].replace(/\r$/, ''), ',')) head.append(el('th', name));
        const body = lines.slice(1).map((line) => {
            const tr = el('tr');
            for (const value of fields(line.replace(/\r$/, ''), ',')) tr.append(el('td', value));
            return tr;
        });
        preview.tHead.replaceChildren(head);
        preview.tBodies[0].replaceChildren(...body);
        previewBox.hidden = false;
    }

    async function send(file, text, query, total) {
        const name = file.name.replace(/\.[^.]*$/, '') || 'numbers';
        controller = new AbortController();
        columns.hidden = true;
        save.hidden = true;
        previewBox.hidden = true;
        work.hidden = false;
        progress.max = Math.max(total, 1);
        progress.value = 0;
        count.textContent = '0 из ' + total;
        status.textContent = 'Файл «' + file.name + '» отправлен, ответы идут.';
        const chunks = [];
        let head = '';
        let answered = 0;
        try {
            const response = await fetch('lookup' + query, {
                method: 'POST',
                body: new Blob([text], { type: 'text/plain;charset=utf-8' }),
                headers: { Accept: 'text/csv' },
                signal: controller.signal,
            });
            if (!response.ok) {
                const why = await response.json().catch(() => ({}));
                throw new Error(why.error || response.statusText);
            }
            const reader = response.body.getReader();
            const utf8 = new TextDecoder();
            for (;;) {
                const { done, value } = await reader.read();
                if (done) break;
                chunks.push(value);
                for (const byte of value) if (byte === 10) answered += 1;
                if (previewBox.hidden) {
                    head += utf8.decode(value, { stream: true });
                    if (countLines(head) > kPreviewRows + 1) showPreview(head);
                }
                // The header row is no answer.
                const done_ = Math.max(answered - 1, 0);
                progress.value = done_;
                count.textContent = done_ + ' из ' + total;
            }
            if (previewBox.hidden) showPreview(head);
            const csv = new Blob(chunks, { type: 'text/csv;charset=utf-8' });
            if (save.href) URL.revokeObjectURL(save.href);
            save.href = URL.createObjectURL(csv);
            save.download = name + '-answers.csv';
            save.textContent = 'Сохранить ' + save.download;
            save.hidden = false;
            status.textContent = 'Готово: ответов ' + Math.max(answered - 1, 0) + '. Файл ' + save.download + ' сохраняется.';
            save.click();
        } catch (e) {
            status.textContent = e.name === 'AbortError' ? 'Отменено.' : 'Не удалось: ' + e.message;
        } finally {
            work.hidden = true;
            controller = null;
        }
    }

    async function take(file) {
        if (controller) controller.abort();
        pending = null;
        save.hidden = true;
        status.textContent = 'Читаю «' + file.name + '»…';
        const text = decode(new Uint8Array(await file.arrayBuffer()));
        const total = countLines(text);
        const first = text.slice(0, text.indexOf('\n') === -1 ? text.length : text.indexOf('\n')).replace(/\r$/, '');
        const separator = separatorOf(first);
        if (!separator) {
            send(file, text, '', total);
            return;
        }
        // A table: its first line names the columns, and the user says which holds numbers.
        const names = fields(first, separator);
        const options = names.map((n, i) => {
            const option = el('option', (i + 1) + ': ' + n);
            option.value = String(i + 1);
            return option;
        });
        column.replaceChildren(...options);
        const guess = names.findIndex((n) => /тел|phone|номер|number/i.test(n));
        column.selectedIndex = Math.max(guess, 0);
        pending = { file, text, total: Math.max(total - 1, 0) };
        columns.hidden = false;
        status.textContent = 'Выберите столбец с номерами и нажмите «Отправить».';
        column.focus();
    }

    $('start').addEventListener('click', () => {
        if (pending) send(pending.file, pending.text, '?column=' + column.value, pending.total);
    });
    $('cancel').addEventListener('click', () => {
        if (controller) controller.abort();
    });
    chooser.addEventListener('change', () => {
        if (chooser.files.length > 0) take(chooser.files[0]);
    });
    for (const type of ['dragenter', 'dragover']) {
        drop.addEventListener(type, (event) => {
            event.preventDefault();
            drop.classList.add('over');
        });
    }
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', (event) => {
        event.preventDefault();
        drop.classList.remove('over');
        if (event.dataTransfer.files.length > 0) take(event.dataTransfer.files[0]);
    });
}

setUpLookup();
setUpFile();
