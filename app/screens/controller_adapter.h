#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/controller.h"

class QQmlEngine;
class QJSEngine;

namespace tarnwick {

// The one ToolController as QML sees it: read-only properties, operations
// as invokables, and `changed` after every notification. QML binds and
// calls; the controller decides.
class ControllerAdapter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Controller)
    QML_SINGLETON

    Q_PROPERTY(QString toolId READ toolId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString tagline READ tagline CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString runLabel READ runLabel CONSTANT)
    Q_PROPERTY(QString resultsLabel READ resultsLabel CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool hasOutcome READ hasOutcome NOTIFY changed)
    Q_PROPERTY(bool inputsReady READ inputsReady NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(int selectedTable READ selectedTable NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(QString severityFilter READ severityFilter NOTIFY changed)

public:
    explicit ControllerAdapter(ToolController& controller, QObject* parent = nullptr);
    ~ControllerAdapter() override;

    // The process's adapter, made at start-up; QML gets it as a singleton.
    static ControllerAdapter* instance();
    static ControllerAdapter* create(QQmlEngine*, QJSEngine*);

    ToolController& controller() { return controller_; }

    QString toolId() const;
    QString title() const;
    QString tagline() const;
    QString description() const;
    QString runLabel() const;
    QString resultsLabel() const;
    QString icon() const;
    bool busy() const { return controller_.busy(); }
    QString error() const;
    bool hasError() const { return controller_.error().has_value(); }
    bool hasOutcome() const { return controller_.outcome() != nullptr; }
    bool inputsReady() const { return controller_.inputsReady(); }
    QString summary() const;
    int selectedTable() const { return static_cast<int>(controller_.selectedTable()); }
    QString searchText() const { return QString::fromStdString(controller_.searchText()); }
    QString severityFilter() const;

    Q_INVOKABLE void loadSample();
    Q_INVOKABLE void startOver();
    // Ends with runFinished(ok).
    Q_INVOKABLE void run();
    Q_INVOKABLE void setOption(const QString& key, const QString& value);
    Q_INVOKABLE QString value(const QString& key) const;
    Q_INVOKABLE QStringList columnsOf(const QString& inputId) const;
    Q_INVOKABLE void setSearch(const QString& text);
    Q_INVOKABLE void selectTable(int index);
    Q_INVOKABLE void toggleSeverityFilter(const QString& severity);
    // File name and row count of an input's table ("" and 0 when none).
    Q_INVOKABLE QString inputFileName(const QString& inputId) const;
    Q_INVOKABLE int inputRowCount(const QString& inputId) const;

signals:
    void changed();
    void runFinished(bool ok);
    // A file (or the sample) has been read into this input; sent after `changed`.
    void inputLoaded(const QString& inputId);

private:
    ToolController& controller_;
    ToolController::ObserverId observer_ = 0;
    // The tables last seen, to tell a new load from any other change.
    InputMap seenInputs_;
};

}  // namespace tarnwick
