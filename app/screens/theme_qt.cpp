/*
 * Keeps the colours the screens draw with and moves them between a light and a dark set. The
 * setters record a forced or a system brightness and call refresh(), which compares dark() with
 * the set last chosen and, on a change, either swaps at once or runs a timed blend. Both routes
 * end in show(), which replaces v_ before it emits the signals, so listeners read the new colours.
 */
#include "screens/theme.h"

#include <QJSEngine>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
Theme* gInstance = nullptr;
constexpr int kBlendMs = 200;

// Moves each channel, alpha included, along a straight line: t = 0 gives a, t = 1 gives b, and red
// going from 0.2 to 0.6 is 0.3 at t = 0.25.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
}  // namespace

StatusPalette::Colors StatusPalette::light() {
    return {QColor(0xFF0F7A4Du), QColor(0xFFB4382Au), QColor(0xFF8A5A00u), QColor(0xFF06739Bu)};
}

StatusPalette::Colors StatusPalette::dark() {
    return {QColor(0xFF4ADE9Au), QColor(0xFFFF8A7Au), QColor(0xFFF2B84Bu), QColor(0xFF5CC8F0u)};
}

void StatusPalette::set(const Colors& colors) {
    colors_ = colors;
    emit changed();
}

Theme::Values Theme::values(bool dark) {
    const QColor seed(0xFF099FD5u);
    Values v;
    // Must come before the branches: it assigns the whole scheme and would wipe out the fixed
    // colours set there.
    v.scheme = ColorScheme::fromSeed(seed, dark);
    if (!dark) {
        v.scheme.primary = QColor(0xFF0681AEu);
        v.scheme.onPrimary = QColor(0xFFFFFFFFu);
        v.scheme.surface = QColor(0xFFFFFFFFu);
        v.scheme.onSurface = QColor(0xFF0D1D23u);
        v.scheme.error = QColor(0xFFB4382Au);
        v.pageBackground = QColor(0xFFF4F9FBu);
        v.status = StatusPalette::light();
    } else {
        v.scheme.primary = seed;
        v.scheme.error = QColor(0xFFE5806Fu);
        v.pageBackground = QColor(0xFF0B1418u);
        v.status = StatusPalette::dark();
    }
    return v;
}

Theme::Theme(QObject* parent) : QObject(parent), v_(values(false)), status_(new StatusPalette(this)) {
    gInstance = this;
}

Theme::~Theme() {
    if (gInstance == this) gInstance = nullptr;
}

Theme* Theme::instance() { return gInstance; }

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    // The QML engine takes ownership of what a singleton factory returns unless told otherwise;
    // this Theme belongs to C++. It has to be constructed before QML first asks for it.
    QJSEngine::setObjectOwnership(gInstance, QJSEngine::CppOwnership);
    return gInstance;
}

void Theme::setForcedDark(std::optional<bool> dark) {
    forced_ = dark;
    refresh();
}

void Theme::setSystemDark(bool dark) {
    system_ = dark;
    refresh();
}

Theme::Values Theme::blend(const Values& a, const Values& b, double t) {
    static constexpr QColor ColorScheme::*roles[] = {
        &ColorScheme::primary,        &ColorScheme::onPrimary,          &ColorScheme::primaryContainer,
        &ColorScheme::onPrimaryContainer, &ColorScheme::secondary,      &ColorScheme::onSecondary,
        &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer, &ColorScheme::tertiary,
        &ColorScheme::onTertiary,     &ColorScheme::tertiaryContainer,  &ColorScheme::onTertiaryContainer,
        &ColorScheme::error,          &ColorScheme::onError,            &ColorScheme::errorContainer,
        &ColorScheme::onErrorContainer, &ColorScheme::surface,          &ColorScheme::onSurface,
        &ColorScheme::surfaceVariant, &ColorScheme::onSurfaceVariant,   &ColorScheme::outline,
        &ColorScheme::outlineVariant, &ColorScheme::inverseSurface,     &ColorScheme::inverseOnSurface,
    };
    // Starting from b means a field left out of roles jumps to its target on the first tick, so a
    // new role needs an entry above.
    Values v = b;
    for (auto role : roles) v.scheme.*role = mix(a.scheme.*role, b.scheme.*role, t);
    v.pageBackground = mix(a.pageBackground, b.pageBackground, t);
    v.status = {mix(a.status.success, b.status.success, t), mix(a.status.danger, b.status.danger, t),
                mix(a.status.caution, b.status.caution, t), mix(a.status.notice, b.status.notice, t)};
    return v;
}

void Theme::show(const Values& values) {
    v_ = values;
    status_->set(v_.status);
    emit changed();
}

void Theme::refresh() {
    const bool target = dark();
    // shownDark_ holds the set being headed for, not the one on screen. Switching back halfway
    // through a blend therefore counts as a change and starts a full-length blend back.
    if (target == shownDark_) return;
    shownDark_ = target;
    const Values to = values(target);
    if (!animated_) {
        if (animation_) animation_->stop();
        show(to);
        return;
    }
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(kBlendMs);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
    }
    animation_->stop();
    // Drops the previous blend's handlers, which captured the old from and to; left connected,
    // they would also call show() on each tick.
    animation_->disconnect(this);
    // From wherever the colours are now, also in the middle of a blend.
    const Values from = v_;
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this, from, to](const QVariant& t) { show(blend(from, to, t.toDouble())); });
    // Ends on the exact target values, not on interpolated ones.
    connect(animation_, &QVariantAnimation::finished, this, [this, to] { show(to); });
    animation_->start();
}

}  // namespace tarnwick
