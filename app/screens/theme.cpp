/*
 * Holds the colours in use and swaps the whole set when the brightness changes. A forced choice
 * outranks the system's; both setters store their input and leave it to refresh() to act if the
 * result differs.
 */
#include "screens/theme.h"

#include <QJSEngine>

namespace tarnwick {

namespace {
Theme* gInstance = nullptr;
}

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
    // A newer Theme may have taken the place; it must stay registered.
    if (gInstance == this) gInstance = nullptr;
}

Theme* Theme::instance() { return gInstance; }

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    // QML would otherwise be free to delete an object that C++ owns.
    QJSEngine::setObjectOwnership(gInstance, QJSEngine::CppOwnership);
    return gInstance;
}

void Theme::setForcedDark(std::optional<bool> dark) {
    forced_ = dark;
    refresh();
}

void Theme::setSystemDark(bool dark) {
    // Stored even while a choice is forced, so lifting that choice applies the latest preference.
    system_ = dark;
    refresh();
}

void Theme::refresh() {
    const bool wasDark = v_.pageBackground == values(true).pageBackground;
    if (wasDark == dark()) return;
    v_ = values(dark());
    // Must precede changed(), whose listeners read the status colours too.
    status_->set(v_.status);
    emit changed();
}

}  // namespace tarnwick
