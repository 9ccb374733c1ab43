// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { eventHtml, linkifyHtml, tappedLink } from './eventHtml';

describe('linkifyHtml', () => {
  it.each([
    ['bare address', 'Tour: https://tour.example.net/a?b=1&amp;c=2<br>', 'Tour: <a href="https://tour.example.net/a?b=1&amp;c=2">https://tour.example.net/a?b=1&amp;c=2</a><br>'],
    ['ends at a quote, bracket or space', 'see http://x.example/p" and (http://y.example/q) ok', 'see <a href="http://x.example/p">http://x.example/p</a>" and (<a href="http://y.example/q)">http://y.example/q)</a> ok'],
    ['already a link', '<a href="https://a.example">https://a.example</a> https://b.example', '<a href="https://a.example">https://a.example</a> <a href="https://b.example">https://b.example</a>'],
    ['inside an attribute', '<img src="https://img.example/x.png"> text', '<img src="https://img.example/x.png"> text'],
    ['anchor in upper case', '<A HREF="https://a.example">go https://a.example</A>', '<A HREF="https://a.example">go https://a.example</A>'],
    ['an abbr is no anchor', '<abbr>https://a.example</abbr>', '<abbr><a href="https://a.example">https://a.example</a></abbr>'],
    ['no address', 'Lockbox 4411', 'Lockbox 4411'],
  ])('%s', (_name, html, expected) => {
    expect(linkifyHtml(html)).toBe(expected);
  });
});

describe('eventHtml', () => {
  it('keeps text markup and links, drops scripts, handlers, frames, objects, styles and script URLs', () => {
    const html = eventHtml(
      '<b>Services:</b><br>Full Shoot<script>alert(1)</script>' +
        '<img src=x onerror="alert(2)"><iframe src="https://evil.example"></iframe>' +
        '<object data="x.swf"></object><embed src="y.swf"><style>body{display:none}</style>' +
        '<a href="javascript:alert(3)">bad</a> <span onclick="alert(4)" style="color:red">ok</span> https://tour.example.net',
    );
    const box = document.createElement('div');
    box.innerHTML = html;
    expect(box.querySelectorAll('script, iframe, object, embed, style, img')).toHaveLength(0);
    expect(html).not.toMatch(/onerror|onclick|javascript:|style=/i);
    expect(box.querySelector('b')?.textContent).toBe('Services:');
    expect(box.querySelector('br')).not.toBeNull();
    expect(box.querySelector('span')?.textContent).toBe('ok');
    expect([...box.querySelectorAll('a')].map((a) => a.getAttribute('href'))).toEqual([null, 'https://tour.example.net']);
  });
});

describe('tappedLink', () => {
  const container = document.createElement('div');
  container.innerHTML =
    '<p>plain <a href="https://a.example/x"><b id="inner">bold link</b></a> <a href="mailto:o@example.net" id="mail">mail</a> <a href="/relative" id="rel">rel</a></p>';
  const byId = (id: string) => container.querySelector(`#${id}`);

  it.each([
    ['a tap inside a link', () => byId('inner'), 'https://a.example/x'],
    ['a mail link', () => byId('mail'), 'mailto:o@example.net'],
    ['a link that would leave the page', () => byId('rel'), null],
    ['plain text', () => container.querySelector('p'), undefined],
  ])('%s', (_name, target, expected) => {
    expect(tappedLink(target(), container)).toBe(expected);
  });
});
