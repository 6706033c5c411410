#pragma once

#include <QColor>

namespace tarnwick {

// The colour roles the screens use, generated from a seed colour with
// tonal palettes: each palette keeps the seed's hue (and a chroma of its
// own) and varies only the tone, the CIELAB lightness 0-100.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor outline, outlineVariant, inverseSurface, inverseOnSurface;

    static ColorScheme fromSeed(QColor seed, bool dark);
};

// The colour of `tone` (0 black .. 100 white) at the hue of `hueOf`, with
// the given CIELAB chroma or the most that sRGB can show at that tone.
QColor toneOf(QColor hueOf, double chroma, double tone);
// CIELAB lightness of a colour (its tone).
double toneOfColor(QColor color);

}  // namespace tarnwick
