// Code page 437, the listing's character set: the glyph that shows each byte.
const LOW = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
const HIGH = '⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

export const GLYPHS = Array.from({ length: 256 }, (_, code) => {
  if (code < 32) return LOW[code];
  if (code < 127) return String.fromCharCode(code);
  return HIGH[code - 127];
});

// The text that shows `bytes[start..end)`; a tab stays a tab where the text keeps its layout.
export function textOf(bytes, start = 0, end = bytes.length, keepTabs = true) {
  let shown = '';
  for (let k = start; k < end; ++k) {
    const code = bytes[k];
    shown += code === 9 && keepTabs ? '\t' : GLYPHS[code];
  }
  return shown;
}

const BYTE_OF = new Map(GLYPHS.map((glyph, code) => [glyph, code]));
BYTE_OF.set('\t', 9);

// The bytes that `text` shows, for a search in the listing's bytes; null when some character is
// no glyph of the code page.
export function bytesOf(text) {
  const bytes = new Uint8Array(text.length);
  for (let k = 0; k < text.length; ++k) {
    const code = BYTE_OF.get(text[k]);
    if (code === undefined) return null;
    bytes[k] = code;
  }
  return bytes;
}

// The console as a screen shows it: rows split at the line ends, terminal control sequences
// (such as clearing the screen) left out, every other byte as its glyph.
export function consoleText(bytes) {
  let shown = '';
  for (let k = 0; k < bytes.length; ++k) {
    const code = bytes[k];
    if (code === 27) {
      if (bytes[k + 1] === 91) {
        k += 2;
        while (k < bytes.length && !(bytes[k] >= 64 && bytes[k] <= 126)) ++k;
      } else {
        ++k;
      }
    } else if (code === 10) {
      shown += '\n';
    } else if (code !== 13) {
      shown += GLYPHS[code];
    }
  }
  return shown;
}
