#pragma once

// A file the screen tests write for the window to load.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tarnwick {

// Writes `bytes` to `path`, replacing what was there; false when it cannot.
inline bool writeScratchFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace tarnwick
