#!/usr/bin/env python3
"""Writes the island map's pictures as SVG sources: the island disc universal/vinyl.svg, the ribbons
universal/chapters/rib-chapter<n>.svg and the score marks universal/islands/Island<n>Score.svg
(not earned) and Island<n>ScoreSel.svg (earned), for the chapters 1 to 4.

Run it by hand after editing it (python3 content/pictures/map-pictures.py); the SVGs it writes
are the sources the content build renders. Each chapter keeps the colour of its chapter badge
(chapter-<n>.svg), so a ribbon and its marks match the badge of the question bar.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Chapter colour, its darker edge and the deep shade under the text (from chapter-<n>.svg).
CHAPTERS = {
    1: ("#E8836B", "#C9634C", "#9E4532"),
    2: ("#E3AE3C", "#C28F22", "#8F6512"),
    3: ("#78AE66", "#5A8F4A", "#3E6B31"),
    4: ("#5B96CF", "#3F79B2", "#2A5A8C"),
}

RIBBON_W, RIBBON_H = 400, 130
MARK = 72


def document(comment, width, height, body):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<!-- {comment} -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n' + "".join(f"  {line}\n" for line in body) + "</svg>\n")


def ribbon(n):
    colour, edge, deep = CHAPTERS[n]
    text = f"Chapitre {n}"
    body = [
        "<defs>",
        '  <linearGradient id="band" x1="0" y1="0" x2="0" y2="1">',
        f'    <stop offset="0" stop-color="{colour}"/>',
        f'    <stop offset="1" stop-color="{edge}"/>',
        "  </linearGradient>",
        "</defs>",
        "<!-- the notched tails, folded behind the band -->",
        f'<path d="M 6 46 L 92 46 L 92 124 L 6 124 L 34 85 Z" fill="{edge}"/>',
        f'<path d="M 394 46 L 308 46 L 308 124 L 394 124 L 366 85 Z" fill="{edge}"/>',
        f'<path d="M 58 106 L 92 124 L 92 106 Z" fill="{deep}"/>',
        f'<path d="M 342 106 L 308 124 L 308 106 Z" fill="{deep}"/>',
        "<!-- the band, gently arched, with its shadow and stitching -->",
        '<path d="M 58 22 Q 200 2 342 22 L 342 106 Q 200 86 58 106 Z" fill="#5E4B6B" opacity="0.16" '
        'transform="translate(0 8)"/>',
        '<path d="M 58 22 Q 200 2 342 22 L 342 106 Q 200 86 58 106 Z" fill="url(#band)"/>',
        '<path d="M 70 33 Q 200 15 330 33" fill="none" stroke="#FFFFFF" stroke-opacity="0.6" '
        'stroke-width="4" stroke-dasharray="12 9" stroke-linecap="round"/>',
        '<path d="M 70 95 Q 200 77 330 95" fill="none" stroke="#FFFFFF" stroke-opacity="0.6" '
        'stroke-width="4" stroke-dasharray="12 9" stroke-linecap="round"/>',
        "<!-- a soft shade under the caption keeps white text readable on the lighter colours -->",
        f'<text x="200" y="78" text-anchor="middle" font-family="Source Sans Pro" font-weight="600" '
        f'font-size="44" fill="{deep}" opacity="0.55" transform="translate(2 3)">{text}</text>',
        f'<text x="200" y="78" text-anchor="middle" font-family="Source Sans Pro" font-weight="600" '
        f'font-size="44" fill="#FFFFFF">{text}</text>',
    ]
    return document(f"Chapter ribbon of the island map ({RIBBON_W} x {RIBBON_H}, transparent): "
                    f"\"{text}\" on a band of the chapter's colour, notched tails behind it.",
                    RIBBON_W, RIBBON_H, body)


def star_path(cx, cy, outer, inner):
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = math.pi * (i / 5 - 0.5)
        points.append(f"{cx + r * math.cos(a):.1f} {cy + r * math.sin(a):.1f}")
    return "M " + " L ".join(points) + " Z"


def mark(n, earned):
    colour, edge, deep = CHAPTERS[n]
    star = star_path(36, 38, 31, 14)
    if earned:
        body = [
            "<defs>",
            '  <linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">',
            '    <stop offset="0" stop-color="#FFE07A"/>',
            '    <stop offset="1" stop-color="#FFBE3D"/>',
            "  </linearGradient>",
            "</defs>",
            f'<path d="{star}" fill="#5E4B6B" opacity="0.18" transform="translate(0 3)"/>',
            f'<path d="{star}" fill="url(#gold)" stroke="{edge}" stroke-width="4.5" stroke-linejoin="round"/>',
            '<path d="M 30 30 L 34 20" stroke="#FFFFFF" stroke-opacity="0.8" stroke-width="4" '
            'stroke-linecap="round"/>',
        ]
        what = "an earned score mark: a golden star edged in the chapter's colour"
    else:
        body = [
            f'<path d="{star}" fill="#FFFFFF" fill-opacity="0.85" stroke="{colour}" stroke-opacity="0.9" '
            f'stroke-width="4" stroke-linejoin="round" stroke-dasharray="7 5"/>',
        ]
        what = "a score mark not yet earned: a pale star, dashed in the chapter's colour"
    return document(f"Island {n}, {what} ({MARK} x {MARK}, transparent; five stand in a row under "
                    f"the island).", MARK, MARK, body)


DISC = 480


def blob(cx, cy, radii, turn=0.0):
    """A smooth closed outline through points at the given radii, evenly round the centre."""
    n = len(radii)
    pts = [(cx + r * math.cos(2 * math.pi * i / n + turn), cy + r * math.sin(2 * math.pi * i / n + turn))
           for i, r in enumerate(radii)]
    d = f"M {pts[0][0]:.1f} {pts[0][1]:.1f}"
    for i in range(n):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += f" C {c1[0]:.1f} {c1[1]:.1f} {c2[0]:.1f} {c2[1]:.1f} {p2[0]:.1f} {p2[1]:.1f}"
    return d + " Z"


def palm(x, y, size, turn):
    leaves = "".join(
        f'<ellipse cx="{x + size * 0.55 * math.cos(a):.1f}" cy="{y + size * 0.55 * math.sin(a):.1f}" '
        f'rx="{size * 0.55:.1f}" ry="{size * 0.2:.1f}" '
        f'transform="rotate({math.degrees(a):.1f} {x + size * 0.55 * math.cos(a):.1f} '
        f'{y + size * 0.55 * math.sin(a):.1f})"/>'
        for a in (turn + 2 * math.pi * k / 6 for k in range(6)))
    return (f'<g fill="#5E4B6B" opacity="0.14" transform="translate(6 8)">{leaves}</g>'
            f'<g fill="#5E9E72">{leaves}</g>'
            f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{size * 0.16:.1f}" fill="#B07D62"/>')


def vinyl():
    c = DISC / 2
    grooves = "".join(f'<circle cx="{c:g}" cy="{c:g}" r="{r}" fill="none" stroke="#FFFFFF" '
                      f'stroke-opacity="{o}" stroke-width="3"/>'
                      for r, o in ((222, 0.35), (204, 0.25), (186, 0.3), (170, 0.2)))
    sand = blob(c, c, [160, 138, 156, 168, 146, 158, 140, 162, 150], 0.2)
    wet = blob(c, c, [167, 145, 163, 175, 153, 165, 147, 169, 157], 0.2)
    grass = blob(c, c, [126, 106, 122, 134, 112, 124, 104, 128, 116], 0.25)
    meadow = blob(c - 20, c + 24, [54, 62, 50, 58, 64, 52, 56, 60], 0.1)
    body = [
        "<defs>",
        '  <radialGradient id="sea" cx="0.5" cy="0.5" r="0.5">',
        '    <stop offset="0.55" stop-color="#B9E4EA"/>',
        '    <stop offset="1" stop-color="#78C0D2"/>',
        "  </radialGradient>",
        '  <radialGradient id="green" cx="0.45" cy="0.4" r="0.6">',
        '    <stop offset="0" stop-color="#A9D5B5"/>',
        '    <stop offset="1" stop-color="#7DB893"/>',
        "  </radialGradient>",
        "</defs>",
        "<!-- the sea as a record: a round disc with its grooves as ripples -->",
        f'<circle cx="{c:g}" cy="{c + 6:g}" r="234" fill="#5E4B6B" opacity="0.15"/>',
        f'<circle cx="{c:g}" cy="{c:g}" r="234" fill="url(#sea)"/>',
        f'<circle cx="{c:g}" cy="{c:g}" r="231" fill="none" stroke="#5FA9C0" stroke-width="6"/>',
        grooves,
        "<!-- a little sailing boat and two wave marks, so the slow turn shows -->",
        '<g transform="translate(372 96) rotate(40)">'
        '<path d="M -26 6 L 26 6 L 16 20 L -16 20 Z" fill="#E8836B"/>'
        '<path d="M 0 2 L 0 -40 L 24 2 Z" fill="#FFF5EF"/><path d="M -3 2 L -3 -34 L -22 2 Z" fill="#F4C7C3"/>'
        "</g>",
        '<path d="M 60 330 q 10 -10 20 0 q 10 10 20 0" fill="none" stroke="#FFFFFF" stroke-opacity="0.8" '
        'stroke-width="5" stroke-linecap="round"/>',
        '<path d="M 300 430 q 10 -10 20 0 q 10 10 20 0" fill="none" stroke="#FFFFFF" stroke-opacity="0.8" '
        'stroke-width="5" stroke-linecap="round"/>',
        "<!-- the island seen from above: beach, meadow, pond, hut and palms -->",
        f'<path d="{wet}" fill="#E9C58C"/>',
        f'<path d="{sand}" fill="#F7E2B8"/>',
        f'<path d="{grass}" fill="url(#green)"/>',
        f'<path d="{meadow}" fill="#94CCA2"/>',
        f'<ellipse cx="{c + 52:g}" cy="{c + 44:g}" rx="34" ry="24" fill="#9FD6E0" stroke="#7CC0D0" stroke-width="4"/>',
        f'<path d="M {c - 40:g} {c + 60:g} C {c - 10:g} {c + 96:g} {c + 20:g} {c + 110:g} {c + 26:g} {c + 150:g}" '
        'fill="none" stroke="#F7E2B8" stroke-width="12" stroke-linecap="round"/>',
        f'<g transform="translate({c - 44:g} {c + 40:g}) rotate(-12)">'
        '<rect x="-34" y="-30" width="68" height="60" rx="6" fill="#5E4B6B" opacity="0.15" transform="translate(5 6)"/>'
        '<rect x="-34" y="-30" width="68" height="60" rx="6" fill="#E8836B"/>'
        '<path d="M -34 -30 L 34 30 M 34 -30 L -34 30" stroke="#C9634C" stroke-width="4"/>'
        '<circle r="9" fill="#F4C7C3" stroke="#C9634C" stroke-width="3"/>'
        "</g>",
        palm(c + 30, c - 60, 62, 0.3),
        palm(c - 74, c - 34, 48, 0.9),
        palm(c + 84, c - 4, 40, 0.5),
        '<g fill="#FFF5EF">'
        f'<circle cx="{c - 6:g}" cy="{c + 10:g}" r="6"/><circle cx="{c + 10:g}" cy="{c + 22:g}" r="5"/>'
        f'<circle cx="{c - 90:g}" cy="{c + 26:g}" r="5"/>'
        "</g>",
        '<g fill="#F49AA0">'
        f'<circle cx="{c + 4:g}" cy="{c + 4:g}" r="5"/><circle cx="{c - 80:g}" cy="{c + 40:g}" r="5"/>'
        "</g>",
    ]
    return document(f"The island disc of the map ({DISC} x {DISC}, transparent outside the disc): an "
                    "island seen from above in a round sea ringed like a record; it turns slowly, so "
                    "nothing on it has an up.", DISC, DISC, body)


def write(rel, text):
    path = os.path.join(HERE, "universal", rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    write("vinyl.svg", vinyl())
    for n in CHAPTERS:
        write(f"chapters/rib-chapter{n}.svg", ribbon(n))
        write(f"islands/Island{n}Score.svg", mark(n, False))
        write(f"islands/Island{n}ScoreSel.svg", mark(n, True))


if __name__ == "__main__":
    main()
