/*
 * Passes calls and signals between QML and the one controller, converting between QString and
 * std::string on the way. One observer, registered in the constructor, turns a controller
 * notification into `changed`, followed by `inputLoaded` for the slots whose table is new. Getters
 * read the controller afresh, so the only state held per adapter is the observer's id and the
 * tables last seen. The adapter has to be built before QML first asks for the singleton, and the
 * controller has to outlive it, because the destructor still unregisters from it.
 */
#include "screens/controller_adapter.h"

#include <QJSEngine>
#include <QPointer>

#include "core/platform_services.h"

namespace tarnwick {

namespace {
ControllerAdapter* gInstance = nullptr;

QString q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

ControllerAdapter::ControllerAdapter(ToolController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {
    observer_ = controller_.addObserver([this] {
        QStringList loaded;
        for (const auto& [id, table] : controller_.inputs()) {
            const auto seen = seenInputs_.find(id);
            // Tables are compared by pointer: a slot that was absent last time, or now holds
            // another table, counts as loaded even if the content is equal. seenInputs_ starts
            // empty, so tables present before the first notification are reported by it.
            if (seen == seenInputs_.end() || seen->second != table) loaded << q(id);
        }
        // Shared pointers, not addresses: a new table may reuse a freed one's.
        seenInputs_ = controller_.inputs();
        // seenInputs_ is already up to date here, so a handler that sets off another notification
        // does not get the same load reported twice.
        emit changed();
        for (const QString& id : loaded) emit inputLoaded(id);
    });
    gInstance = this;
}

ControllerAdapter::~ControllerAdapter() {
    controller_.removeObserver(observer_);
    // A newer adapter may have taken gInstance over; only the current one clears it.
    if (gInstance == this) gInstance = nullptr;
}

ControllerAdapter* ControllerAdapter::instance() { return gInstance; }

ControllerAdapter* ControllerAdapter::create(QQmlEngine*, QJSEngine*) {
    // The adapter outlives every QML tree; the engine must not delete it.
    QJSEngine::setObjectOwnership(gInstance, QJSEngine::CppOwnership);
    return gInstance;
}

QString ControllerAdapter::toolId() const { return q(controller_.spec().id); }
QString ControllerAdapter::title() const { return q(controller_.spec().title); }
QString ControllerAdapter::tagline() const { return q(controller_.spec().tagline); }
QString ControllerAdapter::description() const { return q(controller_.spec().description); }
QString ControllerAdapter::runLabel() const { return q(controller_.spec().runLabel); }
QString ControllerAdapter::resultsLabel() const { return q(controller_.spec().resultsLabel); }
QString ControllerAdapter::icon() const { return q(controller_.spec().icon); }

QString ControllerAdapter::error() const { return controller_.error() ? q(*controller_.error()) : QString(); }

QString ControllerAdapter::summary() const {
    return controller_.outcome() ? q(controller_.outcome()->summary) : QString();
}

QString ControllerAdapter::severityFilter() const {
    auto filter = controller_.severityFilter();
    return filter ? q(std::string(toString(*filter))) : QString();
}

// The sample lives nowhere on disk: its exports are offered in the user's
// documents folder, as are those made after starting over.
void ControllerAdapter::loadSample() {
    if (PlatformServices* services = platformServices()) services->setSaveFolder({});
    controller_.loadSample();
}
void ControllerAdapter::startOver() {
    if (PlatformServices* services = platformServices()) services->setSaveFolder({});
    controller_.startOver();
}

void ControllerAdapter::run() {
    // The run may finish after the adapter is gone; the pointer is then null and the result is
    // dropped.
    QPointer<ControllerAdapter> self(this);
    controller_.run([self](bool ok) {
        if (self) emit self->runFinished(ok);
    });
}

void ControllerAdapter::setOption(const QString& key, const QString& value) {
    controller_.setOption(key.toStdString(), value.toStdString());
}

QString ControllerAdapter::value(const QString& key) const { return q(controller_.value(key.toStdString())); }

QStringList ControllerAdapter::columnsOf(const QString& inputId) const {
    QStringList list;
    for (const auto& key : controller_.columnsOf(inputId.toStdString())) list << q(key);
    return list;
}

void ControllerAdapter::setSearch(const QString& text) { controller_.setSearch(text.toStdString()); }

// A negative index would wrap to a huge number in the cast to std::size_t, so -1 becomes 0; an
// index that is too large is passed on as it is.
void ControllerAdapter::selectTable(int index) { controller_.selectTable(index < 0 ? 0 : static_cast<std::size_t>(index)); }

void ControllerAdapter::toggleSeverityFilter(const QString& severity) {
    // A name that parses to no severity leaves the filter as it was.
    if (auto parsed = severityFromString(severity.toStdString())) controller_.toggleSeverityFilter(*parsed);
}

QString ControllerAdapter::inputFileName(const QString& inputId) const {
    auto found = controller_.inputs().find(inputId.toStdString());
    return found == controller_.inputs().end() ? QString() : q(found->second->fileName);
}

int ControllerAdapter::inputRowCount(const QString& inputId) const {
    auto found = controller_.inputs().find(inputId.toStdString());
    return found == controller_.inputs().end() ? 0 : static_cast<int>(found->second->rowCount());
}

}  // namespace tarnwick
