// Which Public Sans file the application font draws each weight from: the
// face a laid-out line of text is drawn in, told apart by its "head" table,
// which differs between the files. The application registers every weight
// of the family; a font system that files them under the wrong names draws
// body text in a heavier face. Runs on Linux as a test and on Windows (under
// Wine) from the Windows application's test step:
//
//   font_faces_check FONT_FOLDER
//
// Prints one line per weight and exits 1 when any weight is drawn from a
// file other than its own.
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>

#include <cstdio>

#include "font_engine.h"
#include "screens/fonts.h"

namespace {

constexpr int kPixelSize = 48;
const QString kLine = QStringLiteral("Load a contact list from your CRM, newsletter tool or a spreadsheet.");

// The face the first glyphs of kLine are drawn in with `font`.
QRawFont drawnFace(const QFont& font) {
    QTextLayout layout(kLine, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QRawFont() : runs.first().rawFont();
}

}  // namespace

int main(int argc, char** argv) {
    // As the engine starts the application.
    tarnwick::engine::chooseFontEngine();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: font_faces_check FONT_FOLDER\n");
        return 2;
    }
    const QString folder = args[1];
    if (!tarnwick::loadPublicSans({folder})) {
        std::fprintf(stderr, "font_faces_check: no Public Sans in %s\n", qPrintable(folder));
        return 1;
    }
    tarnwick::applyApplicationFont(QStringLiteral("en"));

    struct Weight {
        QFont::Weight weight;
        const char* file;
    };
    const Weight weights[] = {{QFont::Normal, "Regular"}, {QFont::Medium, "Medium"},
                              {QFont::DemiBold, "SemiBold"}, {QFont::Bold, "Bold"}};
    QList<QPair<QString, QByteArray>> heads;  // each file's "head" table
    for (const Weight& w : weights) {
        const QString name = QString::fromLatin1(w.file);
        const QRawFont file(folder + QStringLiteral("/PublicSans-") + name + QStringLiteral(".ttf"), kPixelSize);
        heads.append({name, file.isValid() ? file.fontTable("head") : QByteArray()});
    }
    int wrong = 0;
    for (const Weight& w : weights) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(kPixelSize);
        font.setWeight(w.weight);
        const QRawFont face = drawnFace(font);
        const QByteArray head = face.isValid() ? face.fontTable("head") : QByteArray();
        QString from = QStringLiteral("another font");
        for (const auto& [name, fileHead] : heads)
            if (!head.isEmpty() && head == fileHead) from = QStringLiteral("PublicSans-") + name + QStringLiteral(".ttf");
        const bool ok = from == QStringLiteral("PublicSans-%1.ttf").arg(QLatin1String(w.file));
        wrong += ok ? 0 : 1;
        std::printf("%-9s weight %d: drawn from %s (%s %s, %.1f px wide)%s\n", w.file, int(w.weight), qPrintable(from),
                    qPrintable(face.familyName()), qPrintable(face.styleName()),
                    QFontMetricsF(font).horizontalAdvance(kLine), ok ? "" : "  WRONG FACE");
    }
    return wrong == 0 ? 0 : 1;
}
