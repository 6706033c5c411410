/*
 * Derives a light or dark set of interface colours from one seed colour by way of CIELAB. fromSeed
 * settles a hue and a chroma for each palette and calls toneOf for every role; toneOf reads the
 * hue with toLab, then lowers the chroma until fromLab finds the colour within sRGB. The two modes
 * share their palettes and differ only in the tones they pick. No state is kept between calls.
 */
#include "screens/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr double kPi = 3.14159265358979323846;
// D65 white point.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;

// The matrices in toLab and fromLab need linear light, so the sRGB curve is removed before the one
// and applied again after the other.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }
// A straight line replaces the cube root near zero, where the root becomes infinitely steep.
// labFInv tests the cube of its argument, because the limit applies to the value before the root.
double labF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }
double labFInv(double t) { return t * t * t > 216.0 / 24389.0 ? t * t * t : (116.0 * t - 16.0) / (24389.0 / 27.0); }

struct Lab {
    double l, a, b;
};

Lab toLab(QColor color) {
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kXn), fy = labF(y / kYn), fz = labF(z / kZn);
    // White has fy = 1 and so a lightness of 116 - 16 = 100. For a grey the three terms are almost
    // equal, which leaves a and b near 0.
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// sRGB channels of a Lab colour; false when it lies outside sRGB.
bool fromLab(const Lab& lab, double rgb[3]) {
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0, fz = fy - lab.b / 200.0;
    const double x = kXn * labFInv(fx), y = kYn * labFInv(fy), z = kZn * labFInv(fz);
    const double lr = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double lg = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double lb = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    const double linear[3] = {lr, lg, lb};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        // The small margin absorbs rounding in the matrices, so black and white still count as
        // inside. The channels are filled in even when the result is false, but they are clipped
        // then and no longer keep the hue.
        if (linear[i] < -1e-4 || linear[i] > 1.0001) inside = false;
        rgb[i] = fromLinear(std::clamp(linear[i], 0.0, 1.0));
    }
    return inside;
}

}  // namespace

double toneOfColor(QColor color) { return toLab(color).l; }

QColor toneOf(QColor hueOf, double chroma, double tone) {
    const Lab seed = toLab(hueOf);
    // Only the direction of a and b is used: the lightness and chroma of `hueOf` have no effect on
    // the result.
    const double hue = std::atan2(seed.b, seed.a);
    double rgb[3];
    // The largest chroma up to the wanted one that sRGB can show at this tone.
    double low = 0.0, high = chroma;
    Lab at{tone, high * std::cos(hue), high * std::sin(hue)};
    if (!fromLab(at, rgb)) {
        // Each step halves the interval: from a chroma of 48, 24 steps leave about 0.000003. `low`
        // always holds a chroma that fitted, or zero.
        for (int i = 0; i < 24; ++i) {
            const double mid = (low + high) / 2;
            at = {tone, mid * std::cos(hue), mid * std::sin(hue)};
            if (fromLab(at, rgb))
                low = mid;
            else
                high = mid;
        }
        // The last value tried may have been outside, so the channels are computed again from
        // `low`.
        at = {tone, low * std::cos(hue), low * std::sin(hue)};
        fromLab(at, rgb);
    }
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

ColorScheme ColorScheme::fromSeed(QColor seed, bool dark) {
    const Lab lab = toLab(seed);
    const double seedChroma = std::hypot(lab.a, lab.b);
    // A dull seed is raised to 48 so that the primary colour stays distinct; a seed at 70 keeps
    // its 70, as far as each tone allows.
    const double primaryChroma = std::max(seedChroma, 48.0);
    // A sixth of a turn further on the colour wheel, wrapped at 1: a hue of 330 degrees gives 390,
    // thus 30. The saturation and lightness only make it a colour with a hue, the part toneOf
    // uses.
    const QColor tertiaryHue = QColor::fromHslF(std::fmod(seed.hslHueF() + 60.0 / 360.0, 1.0), 0.6f, 0.5f);
    const QColor errorHue(0xB3, 0x26, 0x1E);

    auto p = [&](double t) { return toneOf(seed, primaryChroma, t); };
    auto s = [&](double t) { return toneOf(seed, 16.0, t); };
    auto t3 = [&](double t) { return toneOf(tertiaryHue, 24.0, t); };
    auto e = [&](double t) { return toneOf(errorHue, 84.0, t); };
    auto n = [&](double t) { return toneOf(seed, 4.0, t); };
    auto nv = [&](double t) { return toneOf(seed, 8.0, t); };

    ColorScheme c;
    // Contrast comes from the distance between tones, whatever the hue. A filled colour and its
    // text are 60 apart in both modes (40 and 100, or 80 and 20), so changing one tone means
    // checking its partner.
    if (!dark) {
        c.primary = p(40), c.onPrimary = p(100), c.primaryContainer = p(90), c.onPrimaryContainer = p(10);
        c.secondary = s(40), c.onSecondary = s(100), c.secondaryContainer = s(90), c.onSecondaryContainer = s(10);
        c.tertiary = t3(40), c.onTertiary = t3(100), c.tertiaryContainer = t3(90), c.onTertiaryContainer = t3(10);
        c.error = e(40), c.onError = e(100), c.errorContainer = e(90), c.onErrorContainer = e(10);
        c.surface = n(99), c.onSurface = n(10), c.surfaceVariant = nv(90), c.onSurfaceVariant = nv(30);
        c.outline = nv(50), c.outlineVariant = nv(80), c.inverseSurface = n(20), c.inverseOnSurface = n(95);
    } else {
        c.primary = p(80), c.onPrimary = p(20), c.primaryContainer = p(30), c.onPrimaryContainer = p(90);
        c.secondary = s(80), c.onSecondary = s(20), c.secondaryContainer = s(30), c.onSecondaryContainer = s(90);
        c.tertiary = t3(80), c.onTertiary = t3(20), c.tertiaryContainer = t3(30), c.onTertiaryContainer = t3(90);
        c.error = e(80), c.onError = e(20), c.errorContainer = e(30), c.onErrorContainer = e(90);
        c.surface = n(10), c.onSurface = n(90), c.surfaceVariant = nv(30), c.onSurfaceVariant = nv(80);
        c.outline = nv(60), c.outlineVariant = nv(30), c.inverseSurface = n(90), c.inverseOnSurface = n(20);
    }
    return c;
}

}  // namespace tarnwick
