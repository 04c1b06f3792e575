#!/usr/bin/env python3
"""Writes the frames of the right- and wrong-answer animations as SVG sources:
universal/yes<n>/<frame>.svg and universal/no<n>/<frame>.svg (frames from 0001).

Run it by hand after editing it (python3 content/pictures/answer-frames.py); the SVGs it
writes are the sources the content build renders, and it replaces the sets' old ones. Each set is one loop: every movement is a function of
the phase t = (frame - 1) / count, periodic in t, so the last frame leads back to the first.
The frame counts must match "ani-correct" and "ani-bad" of the course databases.
"""

import math
import os

SIZE = 320
GROUND = 304  # where the feet (or the shadow) touch the bottom edge
HERE = os.path.dirname(os.path.abspath(__file__))

PLUM = "#5E4B6B"
CHEEK = "#F49AA0"


def num(v):
    text = f"{v:.1f}"
    return "0" if text in ("0.0", "-0.0") else text.removesuffix(".0")


def circles(parts, grow=0.0):
    return "".join(f'<circle cx="{num(x)}" cy="{num(y)}" r="{num(r + grow)}"/>' for x, y, r in parts)


def sparkle(x, y, r, fill, opacity):
    k = 0.14 * r
    return (f'<path d="M {num(x)} {num(y - r)} Q {num(x + k)} {num(y - k)} {num(x + r)} {num(y)} '
            f'Q {num(x + k)} {num(y + k)} {num(x)} {num(y + r)} Q {num(x - k)} {num(y + k)} {num(x - r)} {num(y)} '
            f'Q {num(x - k)} {num(y - k)} {num(x)} {num(y - r)} Z" fill="{fill}" opacity="{num2(opacity)}"/>')


def num2(v):
    return f"{max(0.0, min(1.0, v)):.2f}"


def drop(x, y, s, opacity):
    return (f'<path d="M {num(x)} {num(y - 22 * s)} C {num(x + 5 * s)} {num(y - 10 * s)} {num(x + 13 * s)} {num(y - 2 * s)} '
            f'{num(x + 13 * s)} {num(y + 6 * s)} A {num(13 * s)} {num(13 * s)} 0 0 1 {num(x - 13 * s)} {num(y + 6 * s)} '
            f'C {num(x - 13 * s)} {num(y - 2 * s)} {num(x - 5 * s)} {num(y - 10 * s)} {num(x)} {num(y - 22 * s)} Z" '
            f'fill="#9DBDE3" stroke="#6F93C0" stroke-width="3" opacity="{num2(opacity)}"/>')


def document(comment, defs, body):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<!-- {comment} -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">\n'
            f'  <defs>\n{defs}  </defs>\n' + "".join(f"  {line}\n" for line in body) + "</svg>\n")


def gradient(name, top, bottom, y1, y2):
    return (f'    <linearGradient id="{name}" x1="0" y1="{y1}" x2="0" y2="{y2}" gradientUnits="userSpaceOnUse">\n'
            f'      <stop offset="0" stop-color="{top}"/>\n      <stop offset="1" stop-color="{bottom}"/>\n'
            f'    </linearGradient>\n')


# The cloud's body round its centre, about 190 x 130.
CLOUD = [(-58, 12, 42), (-20, -22, 52), (34, -20, 48), (66, 14, 40), (2, 22, 52)]


def cloud_body(rim, fill):
    return [f'<g fill="{rim}">{circles(CLOUD, 6)}</g>', f'<g fill="{fill}">{circles(CLOUD)}</g>',
            '<path d="M -46 -22 Q -32 -50 -4 -56" fill="none" stroke="#FFFFFF" stroke-opacity="0.8" '
            'stroke-width="9" stroke-linecap="round"/>']


def limb(x1, y1, x2, y2, colour, width, hand):
    return (f'<path d="M {num(x1)} {num(y1)} L {num(x2)} {num(y2)}" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linecap="round"/><circle cx="{num(x2)}" cy="{num(y2)}" r="{hand}" fill="{colour}"/>')


def happy_cloud(t):
    """yes1: a white cloud hopping and clapping twice above its head."""
    up = math.sin(math.pi * t)  # 0 on the ground, 1 at the top of the hop
    land = math.cos(math.pi * t) ** 6  # the squash as it lands
    height = 62 * up
    sx, sy = 1 + 0.1 * land, 1 - 0.12 * land
    clap = (1 - math.cos(4 * math.pi * t)) / 2  # hands together at a quarter and three quarters
    tuck = 12 * up  # the feet drawn up in the air
    shadow = 1 - 0.45 * up
    body = [f'<ellipse cx="160" cy="{GROUND}" rx="{num(78 * shadow)}" ry="{num(10 * shadow)}" '
            f'fill="{PLUM}" opacity="{num2(0.18 * shadow)}"/>']
    for side in (-1, 1):
        body.append(sparkle(160 + side * 128, 92 - 26 * up, 9 + 9 * up, "#FFC94A", up * up))
        body.append(sparkle(160 + side * 112, 160 - 40 * up, 5 + 6 * up, "#F4AFA8", up))
    figure = [f'<g transform="translate(160 {num(GROUND - height)}) scale({num2(sx)} {num2(sy)})">',
              f'<g stroke="#E3A6AC" stroke-width="14" stroke-linecap="round">'
              f'<path d="M -24 -44 L -28 {num(-9 - tuck)}"/><path d="M 24 -44 L 28 {num(-9 - tuck)}"/></g>',
              f'<g fill="{PLUM}"><ellipse cx="-30" cy="{num(-8 - tuck)}" rx="15" ry="8"/>'
              f'<ellipse cx="30" cy="{num(-8 - tuck)}" rx="15" ry="8"/></g>',
              '<g transform="translate(0 -108)">']
    for side in (-1, 1):
        # From out to the side and up (open) to just above the head (together).
        hx = side * (112 - 100 * clap)
        hy = -44 - 60 * clap
        figure.append(limb(side * 70, -6, hx, hy, "#E3A6AC", 13, 12))
    figure += cloud_body("#E3A6AC", "url(#body)")
    figure += ['<path d="M -40 0 Q -28 -16 -16 0 M 16 0 Q 28 -16 40 0" fill="none" '
               f'stroke="{PLUM}" stroke-width="7" stroke-linecap="round"/>',
               f'<path d="M -20 16 Q 0 {num(46 + 6 * up)} 20 16 Z" fill="#8E3B46" stroke="#8E3B46" '
               'stroke-width="4" stroke-linejoin="round"/>',
               '<path d="M -10 30 Q 0 24 10 30 Q 0 40 -10 30 Z" fill="#F28B96"/>',
               f'<circle cx="-52" cy="18" r="12" fill="{CHEEK}" opacity="0.7"/>'
               f'<circle cx="52" cy="18" r="12" fill="{CHEEK}" opacity="0.7"/>',
               '</g>', '</g>']
    defs = gradient("body", "#FFFFFF", "#FFEDE6", -80, 80)
    return document("Right answer 1: a white cloud hops and claps (320 x 320, one frame of a loop).",
                    defs, body + figure)


def star_points(cx, cy, outer, inner):
    points = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = math.radians(-90 + 36 * k)
        points.append(f"{num(cx + r * math.cos(a))} {num(cy + r * math.sin(a))}")
    return "M " + " L ".join(points) + " Z"


def happy_star(t):
    """yes2: a golden star hopping twice and rocking, three sparkles circling it."""
    hop = abs(math.sin(2 * math.pi * t))
    land = math.cos(2 * math.pi * t) ** 8
    height = 40 * hop
    rock = 12 * math.sin(2 * math.pi * t)
    sx, sy = 1 + 0.08 * land, 1 - 0.1 * land
    shadow = 1 - 0.4 * hop
    body = [f'<ellipse cx="160" cy="{GROUND}" rx="{num(70 * shadow)}" ry="{num(9 * shadow)}" '
            f'fill="{PLUM}" opacity="{num2(0.18 * shadow)}"/>']
    for k in range(3):
        a = 2 * math.pi * (t + k / 3)
        x = 160 + 132 * math.cos(a)
        y = 140 + 70 * math.sin(a)
        body.append(sparkle(x, y, 20 + 6 * math.sin(a), "#F4AFA8" if k else "#FFFFFF", 0.95))
        body.append(sparkle(x, y, 11 + 4 * math.sin(a), "#FFC94A", 1))
    # The star stands on its two lower points: they are 0.81 of its outer radius below the middle.
    figure = [f'<g transform="translate(160 {num(GROUND - height)}) scale({num2(sx)} {num2(sy)}) '
              f'rotate({num(rock)} 0 -60) translate(0 -94)">',
              f'<path d="{star_points(0, 6, 116, 52)}" fill="#E09B2D" opacity="0.3"/>',
              f'<path d="{star_points(0, 0, 116, 52)}" fill="url(#gold)" stroke="#E09B2D" '
              'stroke-width="7" stroke-linejoin="round"/>',
              '<path d="M -10 -62 L -2 -86" stroke="#FFFFFF" stroke-opacity="0.75" stroke-width="7" stroke-linecap="round"/>']
    figure += [f'<g fill="{PLUM}"><ellipse cx="-20" cy="-4" rx="9" ry="13"/><ellipse cx="20" cy="-4" rx="9" ry="13"/></g>',
               '<g fill="#FFFFFF"><circle cx="-17" cy="-9" r="3.5"/><circle cx="23" cy="-9" r="3.5"/></g>',
               f'<path d="M -17 14 Q 0 {num(34 + 4 * hop)} 17 14 Z" fill="#8E3B46" stroke="#8E3B46" '
               'stroke-width="4" stroke-linejoin="round"/>',
               f'<circle cx="-38" cy="12" r="9" fill="{CHEEK}" opacity="0.75"/>'
               f'<circle cx="38" cy="12" r="9" fill="{CHEEK}" opacity="0.75"/>',
               '</g>']
    defs = gradient("gold", "#FFE07A", "#FFB93A", -116, 100)
    return document("Right answer 2: a golden star hops and rocks among sparkles (320 x 320, one frame of a loop).",
                    defs, body + figure)


def sad_face(look):
    return [f'<path d="M -44 -14 L -22 -22 M 22 -22 L 44 -14" stroke="{PLUM}" stroke-width="6" stroke-linecap="round"/>',
            f'<g fill="{PLUM}"><ellipse cx="{num(-30 + look)}" cy="2" rx="7" ry="9"/>'
            f'<ellipse cx="{num(30 + look)}" cy="2" rx="7" ry="9"/></g>',
            f'<path d="M {num(-16 + look)} 34 Q {num(look)} 20 {num(16 + look)} 34" fill="none" stroke="{PLUM}" '
            'stroke-width="6" stroke-linecap="round"/>',
            f'<circle cx="-50" cy="18" r="10" fill="{CHEEK}" opacity="0.45"/>'
            f'<circle cx="50" cy="18" r="10" fill="{CHEEK}" opacity="0.45"/>']


def rainy_cloud(t):
    """no1: a grey-blue cloud sagging and lifting while a drop falls from it."""
    sag = (1 - math.cos(2 * math.pi * t)) / 2  # 0 at the start, 1 half way
    lift = 150 + 16 * sag
    sx, sy = 1 + 0.07 * sag, 1 - 0.1 * sag
    fall = t  # the drop falls once a loop, fading in under the cloud and out on the ground
    drop_y = 222 + (GROUND - 16 - 222) * (0.35 * fall + 0.65 * fall * fall)
    drop_alpha = min(1.0, fall * 6, (1 - fall) * 5)
    body = [f'<ellipse cx="160" cy="{GROUND}" rx="70" ry="9" fill="{PLUM}" opacity="0.14"/>',
            drop(132, drop_y, 1.0, drop_alpha)]
    splash = max(0.0, (fall - 0.75) / 0.25)
    if splash > 0:
        body.append(f'<ellipse cx="132" cy="{GROUND - 3}" rx="{num(6 + 16 * splash)}" ry="{num(2 + 3 * splash)}" '
                    f'fill="none" stroke="#6F93C0" stroke-width="3" opacity="{num2(1 - splash * 0.8)}"/>')
    figure = [f'<g transform="translate(160 {num(lift)}) scale({num2(sx)} {num2(sy)})">']
    for side in (-1, 1):
        figure.append(limb(side * 66, 24, side * (80 + 2 * sag), 66 + 6 * sag, "#8C9BB5", 12, 10))
    figure += cloud_body("#8C9BB5", "url(#body)")
    figure += sad_face(-2 * sag)
    figure += ['</g>']
    defs = gradient("body", "#DCE3EE", "#A9B7CD", -80, 80)
    return document("Wrong answer 1: a grey-blue cloud sags while a drop falls (320 x 320, one frame of a loop).",
                    defs, body + figure)


def shaking_cloud(t):
    """no2: a grey-blue cloud shaking its head slowly, a tear running down its cheek."""
    swing = math.sin(2 * math.pi * t)
    x = 160 + 10 * swing
    tilt = 6 * swing
    bob = 6 * (1 - math.cos(4 * math.pi * t)) / 2
    tear = t
    tear_alpha = min(1.0, tear * 5, (1 - tear) * 4)
    centre_y = 170 + bob
    body = [f'<ellipse cx="160" cy="{GROUND}" rx="72" ry="9" fill="{PLUM}" opacity="0.14"/>']
    # It stands still on its feet; only the body above them swings.
    body.append(f'<g stroke="#8C9BB5" stroke-width="13" stroke-linecap="round">'
                f'<path d="M {num(x - 24)} {num(centre_y + 50)} L 132 {GROUND - 10}"/>'
                f'<path d="M {num(x + 24)} {num(centre_y + 50)} L 188 {GROUND - 10}"/></g>')
    body.append(f'<g fill="{PLUM}"><ellipse cx="130" cy="{GROUND - 8}" rx="15" ry="8"/>'
                f'<ellipse cx="190" cy="{GROUND - 8}" rx="15" ry="8"/></g>')
    figure = [f'<g transform="translate({num(x)} {num(centre_y)}) rotate({num(tilt)})">']
    for side in (-1, 1):
        figure.append(limb(side * 64, 26, side * 76, 70 + 4 * side * swing, "#8C9BB5", 12, 10))
    figure += cloud_body("#8C9BB5", "url(#body)")
    figure += sad_face(-6 * swing)
    figure.append(drop(38 - 6 * swing, 14 + 30 * tear, 0.55 + 0.25 * tear, tear_alpha))
    figure += ['</g>']
    defs = gradient("body", "#DCE3EE", "#A9B7CD", -80, 80)
    return document("Wrong answer 2: a grey-blue cloud shakes its head, a tear running down (320 x 320, one frame of a loop).",
                    defs, body + figure)


SETS = [("yes1", 12, happy_cloud), ("yes2", 16, happy_star), ("no1", 10, rainy_cloud), ("no2", 12, shaking_cloud)]


def main():
    for folder, count, draw in SETS:
        out = os.path.join(HERE, "universal", folder)
        os.makedirs(out, exist_ok=True)
        for old in os.listdir(out):
            if old.endswith(".svg"):
                os.remove(os.path.join(out, old))
        for frame in range(1, count + 1):
            with open(os.path.join(out, f"{frame:04d}.svg"), "w", encoding="utf-8") as f:
                f.write(draw((frame - 1) / count))


if __name__ == "__main__":
    main()
