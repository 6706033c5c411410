#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QVariantAnimation;

#include "screens/color_scheme.h"

class QQmlEngine;
class QJSEngine;

namespace tarnwick {

// Four colours by meaning, one set per brightness.
class StatusPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of Theme")
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor caution READ caution NOTIFY changed)
    Q_PROPERTY(QColor notice READ notice NOTIFY changed)
public:
    struct Colors {
        QColor success, danger, caution, notice;
    };
    static Colors light();
    static Colors dark();

    explicit StatusPalette(QObject* parent = nullptr) : QObject(parent), colors_(light()) {}
    QColor success() const { return colors_.success; }
    QColor danger() const { return colors_.danger; }
    QColor caution() const { return colors_.caution; }
    QColor notice() const { return colors_.notice; }
    void set(const Colors& colors);

signals:
    void changed();

private:
    Colors colors_;
};

// The light and dark themes. Which applies follows the system (or a forced
// choice); every screen takes its colours from here.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(tarnwick::StatusPalette* status READ status CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(int fieldRadius READ fieldRadius CONSTANT)

public:
    // The colours of one brightness: the generated scheme with our overrides.
    struct Values {
        ColorScheme scheme;
        QColor pageBackground;
        StatusPalette::Colors status;
    };
    static Values values(bool dark);

    // Not default-constructible on purpose: QML would then make its own
    // instance instead of asking create() for this one.
    explicit Theme(QObject* parent);
    ~Theme() override;
    static Theme* instance();
    static Theme* create(QQmlEngine*, QJSEngine*);

    // Follow the system (nothing) or force one brightness.
    void setForcedDark(std::optional<bool> dark);
    // Called by the system watcher with the desktop's preference.
    void setSystemDark(bool dark);
    // Once the first frame is out, a change of brightness blends the
    // colours over a short time instead of jumping; before it, the colours
    // must simply be right.
    void setAnimated(bool animated) { animated_ = animated; }
    // The colours `t` of the way from `a` to `b`.
    static Values blend(const Values& a, const Values& b, double t);

    bool dark() const { return forced_.value_or(system_); }
    QColor seed() const { return QColor(0xFF099FD5u); }
    QColor brand() const { return QColor(0xFF0681AEu); }
    QColor primary() const { return v_.scheme.primary; }
    QColor onPrimary() const { return v_.scheme.onPrimary; }
    QColor primaryContainer() const { return v_.scheme.primaryContainer; }
    QColor onPrimaryContainer() const { return v_.scheme.onPrimaryContainer; }
    QColor secondaryContainer() const { return v_.scheme.secondaryContainer; }
    QColor onSecondaryContainer() const { return v_.scheme.onSecondaryContainer; }
    QColor surface() const { return v_.scheme.surface; }
    QColor onSurface() const { return v_.scheme.onSurface; }
    QColor surfaceVariant() const { return v_.scheme.surfaceVariant; }
    QColor onSurfaceVariant() const { return v_.scheme.onSurfaceVariant; }
    QColor outline() const { return v_.scheme.outline; }
    QColor outlineVariant() const { return v_.scheme.outlineVariant; }
    QColor error() const { return v_.scheme.error; }
    QColor pageBackground() const { return v_.pageBackground; }
    StatusPalette* status() const { return status_; }
    int cardRadius() const { return 14; }
    int buttonRadius() const { return 10; }
    int fieldRadius() const { return 10; }

signals:
    void changed();

private:
    void refresh();

    void show(const Values& values);

    std::optional<bool> forced_;
    bool system_ = false;
    bool shownDark_ = false;  // the brightness the colours are at or heading to
    bool animated_ = false;
    Values v_;
    StatusPalette* status_;
    QVariantAnimation* animation_ = nullptr;
};

}  // namespace tarnwick
