// The lookup service's page in a real browser: Debian's Chromium, headless, driven by
// Playwright against a service this test starts on the loopback with a small registry.
//
//   node PageTest.mjs PROGRAM WORKDIR
//
// Exit status 77 (skipped) only where Chromium is not installed.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';

const kChromium = '/usr/bin/chromium';
// A fresh, loaded machine may take this long for what is usually instant.
const kPatience = 60_000;

const [program, workDir] = process.argv.slice(2).map((arg) => path.resolve(arg));
if (!program || !workDir) {
    console.error('usage: PageTest.mjs PROGRAM WORKDIR');
    process.exit(2);
}
if (!existsSync(kChromium)) {
    console.log(`SKIPPED: ${kChromium} is not installed (apt-get install chromium)`);
    process.exit(77);
}
const require = createRequire(path.join(workDir, 'node_modules', 'x.js'));
const { chromium } = require('playwright-core');
const axePath = require.resolve('axe-core/axe.min.js');
mkdirSync(workDir, { recursive: true });

const kOperator = '<img src=x onerror=alert(1)>';
const registry = path.join(workDir, 'DEF-9xx.csv');
writeFileSync(registry, [
    'АВС/ DEF;От;До;Емкость;Оператор;Регион;Территория ГАР;ИНН',
    '916;1230000;1239999;10000;ПАО "Мобильные ТелеСистемы";г. Москва и Московская область;;7740000076',
    `913;5300000;5399999;100000;${kOperator};Красноярский край;;7812014560`,
    '495;1230000;1239999;10000;ПАО "МГТС";г. Москва;г. Москва;7710016640',
    '',
].join('\n'));

// Every kind of line a list holds: found, not found, no number, quotes, CR LF, blanks.
function numbersFile(lines) {
    const kinds = [
        (i) => `+7 916 123-${String(i % 100).padStart(2, '0')}-${String(i % 97).padStart(2, '0')}`,
        (i) => `8 913 53${String(i % 100000).padStart(5, '0')}`,
        (i) => `900${String(i).padStart(7, '0')}`,
        () => 'нет номера',
        (i) => `"звонил" 8 (495) 123-${String(i % 100).padStart(2, '0')}-00\r`,
        () => '',
    ];
    const out = [];
    for (let i = 0; i < lines; i += 1) out.push(kinds[i % kinds.length](i));
    return out.join('\n') + '\n';
}

function startService() {
    const child = spawn(program, ['--serve', '127.0.0.1:0', '--registry', registry],
                        { stdio: ['ignore', 'ignore', 'pipe'] });
    return new Promise((resolve, reject) => {
        let said = '';
        child.said = () => said;
        const timer = setTimeout(() => reject(new Error('the service did not listen: ' + said)),
                                 kPatience);
        child.stderr.on('data', (data) => {
            said += data;
            const listening = /listening on 127\.0\.0\.1:(\d+)/.exec(said);
            if (listening) {
                clearTimeout(timer);
                resolve({ child, base: `http://127.0.0.1:${listening[1]}/` });
            }
        });
        child.once('exit', (code) => reject(new Error(`the service ended (${code}): ${said}`)));
    });
}

// A reverse proxy that serves the service under /sotoskop/, as a site might.
function startProxy(target) {
    const upstream = new URL(target);
    const proxy = http.createServer((request, response) => {
        if (!request.url.startsWith('/sotoskop/')) {
            response.writeHead(404).end();
            return;
        }
        const forward = http.request({
            host: upstream.hostname, port: upstream.port, method: request.method,
            path: request.url.slice('/sotoskop'.length), headers: request.headers,
        }, (answer) => {
            response.writeHead(answer.statusCode, answer.headers);
            answer.pipe(response);
        });
        request.pipe(forward);
    });
    return new Promise((resolve) => proxy.listen(0, '127.0.0.1', () => resolve(proxy)));
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const failures = [];
async function check(name, body) {
    try {
        await body();
        console.log(`ok: ${name}`);
    } catch (error) {
        failures.push(name);
        console.log(`FAILED: ${name}\n${error.stack}`);
    }
}

// A page that fails the test on any dialog (a script that should not run) and on any
// content security policy violation (something inline the page should not hold).
async function openPage(context, url) {
    const page = await context.newPage();
    page.problems = [];
    page.on('dialog', async (dialog) => {
        page.problems.push(`a dialog opened: ${dialog.message()}`);
        await dialog.dismiss();
    });
    page.on('console', (message) => {
        if (message.type() === 'error') page.problems.push(message.text());
    });
    page.on('pageerror', (error) => page.problems.push(String(error)));
    if (url) await page.goto(url);
    return page;
}

function noProblems(page) {
    assert.deepEqual(page.problems, []);
}

const answerText = (page) => page.locator('#answer').innerText();
const waitForAnswer = (page, text) => page.waitForFunction(
    (t) => document.getElementById('answer').innerText.includes(t), text, { timeout: kPatience });

const { child: service, base } = await startService();
const browser = await chromium.launch({ executablePath: kChromium, headless: true,
                                        args: ['--no-sandbox', '--lang=ru'] });
try {
    const context = await browser.newContext({ acceptDownloads: true, locale: 'ru-RU' });

    await check('an answer for every key, and how soon', async () => {
        const page = await openPage(context);
        // The first load also starts the browser's renderer and reads its fonts: the figure
        // is taken over the loads after it.
        const paints = [];
        for (let load = 0; load < 6; load += 1) {
            await page.goto(base);
            paints.push(await page.evaluate(() => new Promise((resolve) => {
                const found = () => performance.getEntriesByName('first-contentful-paint')[0];
                if (found()) {
                    resolve(found().startTime);
                    return;
                }
                new PerformanceObserver(() => found() && resolve(found().startTime))
                    .observe({ type: 'paint', buffered: true });
            })));
        }
        console.log(`first paint after navigation began: ${paints[0].toFixed(1)} ms on the ` +
                    `first load, then median ${median(paints.slice(1)).toFixed(1)} ms ` +
                    `(${paints.slice(1).map((p) => p.toFixed(1)).join(', ')})`);
        await page.focus('#number');
        const number = '9161234567';
        for (let i = 1; i <= number.length; i += 1) {
            await page.keyboard.type(number[i - 1]);
            // This key's own answer, not the last key's still on show.
            await page.waitForFunction((n) => performance.getEntriesByName('answer').length === n,
                                       i, { timeout: kPatience });
            const expected = i < number.length ? 'Указан некорректный номер телефона'
                                               : '+7 916 123 4567';
            assert.ok((await answerText(page)).includes(expected), `after ${i} keys`);
        }
        const shown = await answerText(page);
        assert.match(shown, /ПАО "Мобильные ТелеСистемы"/);
        assert.match(shown, /г\. Москва и Московская область/);
        assert.match(shown, /мобильный/);
        assert.match(shown, /Europe\/Moscow/);
        assert.match(shown, /Местное время\s+\d{1,2}:\d\d, (удобное|неудобное) время для звонка/);
        const delays = await page.evaluate(
            () => performance.getEntriesByName('answer').map((entry) => entry.duration));
        assert.equal(delays.length, number.length);
        console.log(`answer shown after the last key: median ${median(delays).toFixed(1)} ms, ` +
                    `at most ${Math.max(...delays).toFixed(1)} ms over ${delays.length} keys`);
        assert.equal(await page.getAttribute('#share', 'href'), '?number=9161234567');
        assert.equal(new URL(page.url()).search, '?number=9161234567');

        // Emptied, the field shows nothing, as the window does.
        await page.fill('#number', '');
        await page.waitForFunction(() => document.getElementById('answer').innerText === '');
        noProblems(page);
        await page.close();
    });

    await check('the shared link, with markup from the registry shown as text', async () => {
        const page = await openPage(context, base + '?number=%2B7+913+530-00-00');
        await waitForAnswer(page, 'Местное время');
        const shown = await answerText(page);
        assert.ok(shown.includes(kOperator), shown);
        assert.match(shown, /\+7 913 530 0000/);
        assert.match(shown, /Asia\/Krasnoyarsk/);
        assert.equal(await page.locator('img').count(), 0);
        assert.equal(await page.inputValue('#number'), '+7 913 530-00-00');
        noProblems(page);
        await page.close();
    });

    await check('the form with JavaScript disabled', async () => {
        const plain = await browser.newContext({ javaScriptEnabled: false });
        const page = await openPage(plain, base);
        assert.equal(await page.isVisible('#file'), false);
        await page.fill('#number', '8 (495) 123-45-67');
        await Promise.all([page.waitForNavigation(), page.press('#number', 'Enter')]);
        assert.equal(new URL(page.url()).searchParams.get('number'), '8 (495) 123-45-67');
        const shown = await answerText(page);
        assert.match(shown, /\+7 495 123 4567/);
        assert.match(shown, /ПАО "МГТС"/);
        assert.match(shown, /городской/);
        assert.match(shown, /Местное время\s+\d{1,2}:\d\d/);
        await page.fill('#number', '9001234567');
        await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
        assert.match(await answerText(page),
                     /Неизвестный оператор \(или некорректный номер телефона\)/);
        await page.goto(base + '?number=' + encodeURIComponent(kOperator));
        assert.equal(await page.inputValue('#number'), kOperator);
        assert.equal(await page.locator('img').count(), 0);
        await plain.close();
    });

    const lines = 100_000;
    const numbers = numbersFile(lines);
    const numbersPath = path.join(workDir, 'numbers.txt');
    writeFileSync(numbersPath, numbers);

    await check(`a dropped file of ${lines} lines saved as the tool writes it`, async () => {
        const page = await openPage(context, base);
        const dataTransfer = await page.evaluateHandle((text) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([text], 'numbers.txt', { type: 'text/plain' }));
            return transfer;
        }, numbers);
        const download = page.waitForEvent('download', { timeout: kPatience });
        await page.dispatchEvent('#drop', 'drop', { dataTransfer });
        const saved = await download;
        assert.equal(saved.suggestedFilename(), 'numbers-answers.csv');
        const got = readFileSync(await saved.path());
        const tool = spawnSync(program, ['--registry', registry, '--format', 'csv'],
                               { input: numbers, maxBuffer: 1 << 30 });
        assert.equal(tool.status, 0, String(tool.stderr));
        assert.ok(got.equals(tool.stdout), 'the saved CSV differs from the tool\'s');
        assert.equal(await page.evaluate(() => document.getElementById('progress').value), lines);
        assert.equal(await page.locator('#preview tbody tr').count(), 20);
        assert.equal(await page.locator('#preview thead th').first().innerText(), 'verdict');
        // The registry's markup stays text in the table too.
        assert.ok((await page.locator('#preview').innerText()).includes(kOperator));
        assert.equal(await page.locator('img').count(), 0);
        noProblems(page);
        await page.close();
    });

    await check('cancel midway', async () => {
        const page = await openPage(context, base);
        // A slow network, so that the answers are still coming when the user cancels.
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', {
            offline: false, latency: 0, downloadThroughput: 256 * 1024, uploadThroughput: -1 });
        let downloads = 0;
        page.on('download', () => { downloads += 1; });
        await page.setInputFiles('#chooser', numbersPath);
        await page.waitForFunction(() => document.getElementById('progress').value > 0,
                                   null, { timeout: kPatience });
        await page.click('#cancel');
        await page.waitForFunction(
            () => document.getElementById('status').textContent === 'Отменено.');
        const stopped = await page.evaluate(() => document.getElementById('progress').value);
        assert.ok(stopped > 0 && stopped < lines, `cancelled at ${stopped}`);
        assert.equal(await page.isVisible('#work'), false);
        assert.equal(await page.isVisible('#save'), false);
        await page.waitForTimeout(500);
        assert.equal(downloads, 0);
        // The service goes on answering.
        await page.fill('#number', '9161230000');
        await waitForAnswer(page, '+7 916 123 0000');
        noProblems(page);
        await page.close();
    });

    await check('keyboard only: a number, its link, and a Windows-1251 table', async () => {
        const page = await openPage(context, base);
        const focused = () => page.evaluate(() => document.activeElement.id ||
                                                  document.activeElement.tagName);
        // Tab from the top of the page reaches the field first.
        await page.keyboard.press('Tab');
        assert.equal(await focused(), 'number');
        await page.keyboard.type('+7 495 123-45-67');
        await page.keyboard.press('Enter');
        await waitForAnswer(page, 'ПАО "МГТС"');
        await page.keyboard.press('Tab');  // the button
        await page.keyboard.press('Tab');  // the link to the answer
        assert.equal(await focused(), 'share');
        await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
        await waitForAnswer(page, 'ПАО "МГТС"');

        const table = path.join(workDir, 'клиенты.csv');
        // "имя;телефон;город" and two rows, in Windows-1251.
        const cp1251 = (text) => Buffer.from([...text].map((c) => {
            const code = c.codePointAt(0);
            if (code < 128) return code;
            if (code === 0x451) return 0xB8;
            if (code === 0x401) return 0xA8;
            return code - 0x410 + 0xC0;
        }));
        writeFileSync(table, cp1251('имя;телефон;город\r\nИван;8 916 123-45-67;Москва\r\n' +
                                    'Пётр;89135300000;Красноярск\r\n'));
        await page.focus('#number');
        let chooser = null;
        for (let i = 0; i < 10 && chooser === null; i += 1) {
            await page.keyboard.press('Tab');
            if (await focused() === 'chooser') {
                const opened = page.waitForEvent('filechooser');
                await page.keyboard.press('Space');
                chooser = await opened;
            }
        }
        assert.ok(chooser, 'Tab never reached the file chooser');
        await chooser.setFiles(table);
        await page.waitForFunction(() => document.activeElement.id === 'column');
        // The column whose name says "телефон" is offered first; the user keeps it.
        assert.equal(await page.inputValue('#column'), '2');
        await page.keyboard.press('Tab');
        assert.equal(await focused(), 'start');
        const download = page.waitForEvent('download', { timeout: kPatience });
        await page.keyboard.press('Enter');
        const saved = await download;
        assert.equal(saved.suggestedFilename(), 'клиенты-answers.csv');
        const csv = readFileSync(await saved.path(), 'utf8').split('\n');
        assert.equal(csv[0],
                     'имя,телефон,город,verdict,number,operator,region,territory,tax_number,kind,timezone,' +
                     'operator_name');
        assert.equal(csv[1], 'Иван,8 916 123-45-67,Москва,Found,9161234567,' +
                             '"ПАО ""Мобильные ТелеСистемы""",г. Москва и Московская область,,' +
                             '7740000076,mobile,Europe/Moscow,' +
                             '"ПАО ""Мобильные ТелеСистемы"""');
        assert.ok(csv[2].startsWith('Пётр,89135300000,Красноярск,Found,9135300000,'), csv[2]);
        noProblems(page);
        await page.close();
    });

    await check('axe-core finds no violation', async () => {
        // axe is injected as a script of the test's, which the page's own policy refuses.
        const audit = await browser.newContext({ bypassCSP: true, acceptDownloads: true,
                                                 locale: 'ru-RU' });
        for (const [name, width] of [['phone', 360], ['desktop', 1280]]) {
            const page = await openPage(audit);
            await page.setViewportSize({ width, height: 900 });
            await page.goto(base + '?number=9161234567');
            await waitForAnswer(page, 'Местное время');
            await page.screenshot({ path: path.join(workDir, `page-${width}.png`) });
            const download = page.waitForEvent('download', { timeout: kPatience });
            await page.setInputFiles('#chooser', numbersPath);
            await download;
            await page.addScriptTag({ path: axePath });
            const result = await page.evaluate(() => window.axe.run(document, {
                runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa',
                                                 'best-practice'] },
            }));
            const violations = result.violations.map(
                (v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target).join(' ')})`);
            assert.deepEqual(violations, [], name);
            // Nothing runs off the side of a phone's screen.
            assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <=
                                                window.innerWidth), name);
            await page.screenshot({ path: path.join(workDir, `page-${width}-file.png`),
                                    fullPage: true });
            await page.close();
        }
        await audit.close();
        console.log('screenshots: page-360.png, page-1280.png and their -file.png in ' + workDir);
    });

    await check('behind a reverse proxy under a path prefix', async () => {
        const proxy = await startProxy(base);
        try {
            const prefixed = `http://127.0.0.1:${proxy.address().port}/sotoskop/`;
            const page = await openPage(context, prefixed);
            // The style came through the prefix too.
            assert.equal(await page.evaluate(
                () => getComputedStyle(document.getElementById('rule')).color),
                'rgb(74, 74, 74)');
            await page.fill('#number', '9135300000');
            await waitForAnswer(page, 'Красноярский край');
            assert.equal(new URL(page.url()).pathname, '/sotoskop/');
            noProblems(page);
            await page.close();
        } finally {
            proxy.close();
        }
    });

    await check('the page comes with its policy, and nothing else is served at its files',
                async () => {
        const page = await openPage(context);
        const response = await page.goto(base);
        const headers = response.headers();
        assert.equal(headers['content-security-policy'],
                     "default-src 'self'; frame-ancestors 'none'; form-action 'self'; " +
                     "base-uri 'none'");
        assert.equal(headers['x-content-type-options'], 'nosniff');
        const health = await (await page.request.get(base + 'health')).json();
        assert.equal(health.page, '/');
        await page.close();
    });
} finally {
    await browser.close();
    // A clean stop: under the sanitizers, a fault found at the end shows as another status.
    const stopped = new Promise((resolve) => service.once('exit', (code) => resolve(code)));
    service.kill('SIGTERM');
    const status = await stopped;
    if (status !== 0) {
        failures.push('the service stopped with ' + status);
        console.log(`FAILED: the service stopped with ${status}:\n${service.said()}`);
    }
}
if (failures.length > 0) {
    console.log(`${failures.length} failed: ${failures.join('; ')}`);
    process.exit(1);
}
