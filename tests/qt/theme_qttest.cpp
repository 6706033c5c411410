// The two themes: the fixed colours, the generated roles that must differ,
// the status palette, and the switch when the system changes its mind.
#include <QSignalSpy>
#include <QTest>

#include "screens/color_scheme.h"
#include "screens/theme.h"

using tarnwick::ColorScheme;
using tarnwick::StatusPalette;
using tarnwick::Theme;

// Drives Theme through the system's dark setting, a forced setting and the animated switch, and
// reads the outcome back as colours, the dark() flag and counts of changed(). Slots that need an
// object build their own Theme, so no state passes between tests; values() and blend() are called
// without one.
class ThemeTest : public QObject {
    Q_OBJECT
private slots:
    void fixedColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QColor>("expected");
        // Names each row after theme and role, such as "dark primary", so a failure points at one
        // colour. The number is read as ARGB, so the leading FF is full opacity.
        auto row = [](bool dark, const char* role, quint32 argb) {
            QTest::addRow("%s %s", dark ? "dark" : "light", role) << dark << QString::fromLatin1(role) << QColor::fromRgba(argb);
        };
        row(false, "primary", 0xFF0681AE);
        row(false, "onPrimary", 0xFFFFFFFF);
        row(false, "surface", 0xFFFFFFFF);
        row(false, "onSurface", 0xFF0D1D23);
        row(false, "error", 0xFFB4382A);
        row(false, "pageBackground", 0xFFF4F9FB);
        row(false, "success", 0xFF0F7A4D);
        row(false, "danger", 0xFFB4382A);
        row(false, "caution", 0xFF8A5A00);
        row(false, "notice", 0xFF06739B);
        row(true, "primary", 0xFF099FD5);  // the seed itself
        row(true, "error", 0xFFE5806F);
        row(true, "pageBackground", 0xFF0B1418);
        row(true, "success", 0xFF4ADE9A);
        row(true, "danger", 0xFFFF8A7A);
        row(true, "caution", 0xFFF2B84B);
        row(true, "notice", 0xFF5CC8F0);
    }
    void fixedColours() {
        QFETCH(bool, dark);
        QFETCH(QString, role);
        QFETCH(QColor, expected);
        Theme theme(nullptr);
        theme.setForcedDark(dark);
        // Four roles live on the status object, the others on the theme itself. A new status role
        // must join this list, or it is looked up on the wrong object; a property that is not
        // found gives an invalid colour and fails the comparison.
        QObject* holder = role == "success" || role == "danger" || role == "caution" || role == "notice"
                              ? static_cast<QObject*>(theme.status())
                              : &theme;
        QCOMPARE(holder->property(role.toLatin1()).value<QColor>(), expected);
    }

    void generatedRolesSuitTheirBrightness() {
        for (bool dark : {false, true}) {
            const auto v = Theme::values(dark);
            // Cards stand out from the page in both themes.
            QVERIFY(v.scheme.surface != v.pageBackground);
            const double text = tarnwick::toneOfColor(v.scheme.onSurface);
            const double card = tarnwick::toneOfColor(v.scheme.surface);
            // Text contrasts with the cards it sits on.
            QVERIFY2(std::abs(text - card) > 60, qPrintable(QString::number(text - card)));
            // The check above ignores the sign, so swapped themes would pass it; this one fixes
            // the direction. The light card is white, tone 100, so its text must lie below 40.
            QVERIFY(dark ? text > card : text < card);
            // The outline variant is a visible but quiet border.
            const double border = tarnwick::toneOfColor(v.scheme.outlineVariant);
            QVERIFY(std::abs(border - card) > 8);
        }
    }

    void tonesKeepTheSeedsHue() {
        const QColor seed(0xFF099FD5u);
        for (double tone : {10.0, 40.0, 80.0, 95.0}) {
            const QColor c = tarnwick::toneOf(seed, 40, tone);
            QVERIFY(c.isValid());
            QVERIFY(std::abs(tarnwick::toneOfColor(c) - tone) < 1.0);
            // Hue runs from 0 to 1, so 0.05 is 18 degrees. The seed's hue is about 0.54, far
            // enough from the wrap-around for a plain difference, and a grey would report -1 and
            // fail.
            QVERIFY(std::abs(c.hslHueF() - seed.hslHueF()) < 0.05);
        }
        QCOMPARE(tarnwick::toneOf(seed, 40, 0).rgb(), QColor(Qt::black).rgb());
        QCOMPARE(tarnwick::toneOf(seed, 40, 100).rgb(), QColor(Qt::white).rgb());
    }

    void followsTheSystemUnlessForced() {
        Theme theme(nullptr);
        QSignalSpy changed(&theme, &Theme::changed);
        QVERIFY(!theme.dark());
        theme.setSystemDark(true);
        QVERIFY(theme.dark());
        // Without setAnimated() the colours jump, so they can be read at once and the whole switch
        // sends one signal.
        QCOMPARE(theme.pageBackground(), QColor(0xFF0B1418u));
        QCOMPARE(theme.status()->success(), QColor(0xFF4ADE9Au));
        QCOMPARE(changed.count(), 1);
        theme.setSystemDark(true);  // no change, no signal
        QCOMPARE(changed.count(), 1);
        theme.setForcedDark(false);
        QVERIFY(!theme.dark());
        theme.setSystemDark(true);
        QVERIFY(!theme.dark());
        // The system value is kept while a forced one hides it: forced light over system dark
        // gives light, and clearing the force brings dark back.
        theme.setForcedDark(std::nullopt);
        QVERIFY(theme.dark());
    }

    void liveChangesBlendToTheOtherTheme() {
        Theme theme(nullptr);
        theme.setAnimated(true);
        QSignalSpy changed(&theme, &Theme::changed);
        theme.setSystemDark(true);
        QVERIFY(theme.dark());
        // The colours travel through the blend and end exactly on the dark ones.
        QTRY_COMPARE(theme.pageBackground(), QColor(0xFF0B1418u));
        QCOMPARE(theme.status()->danger(), QColor(0xFFFF8A7Au));
        QCOMPARE(theme.primary(), QColor(0xFF099FD5u));
        // A plain jump sends one signal, so more than two show that there were steps in between.
        QVERIFY(changed.count() > 2);
        // Halfway is neither theme.
        const auto half = Theme::blend(Theme::values(false), Theme::values(true), 0.5);
        QVERIFY(half.pageBackground != Theme::values(false).pageBackground);
        QVERIFY(half.pageBackground != Theme::values(true).pageBackground);
        // Turning back in the middle ends on the light colours.
        theme.setSystemDark(false);
        QTest::qWait(50);
        theme.setSystemDark(true);
        theme.setSystemDark(false);
        QTRY_COMPARE(theme.pageBackground(), QColor(0xFFF4F9FBu));
        // The comparison above passes as soon as light shows once; this wait catches a leftover
        // blend that would move the colours again.
        QTest::qWait(300);
        QCOMPARE(theme.pageBackground(), QColor(0xFFF4F9FBu));
        QCOMPARE(theme.surface(), QColor(0xFFFFFFFFu));
    }
};

QTEST_GUILESS_MAIN(ThemeTest)
#include "theme_qttest.moc"
