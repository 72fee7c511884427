// Drawing routines, panels, gradient strips and the progress bar, read back pixel by pixel.
#include "components/EntryBox.h"
#include "components/GMGradFill.h"
#include "components/qoGraphics.h"
#include "components/qoHeaders.h"
#include "components/qoPanel.h"
#include "components/qoProgressBar.h"
#include "components/qoSharedDraw.h"
#include "platform/Exceptions.h"
#include "tests/support/SamePixels.h"

#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QtTest>

#include <cmath>

// Checks colour arithmetic, gradients, pictures, panels, the title band, the progress bar and the
// entry box by painting into images and reading pixels back. Where a routine keeps or shortcuts
// its drawing, the test draws the same thing the plain way and compares the two pictures whole. A
// function ending in _data fills a table, and QtTest runs the test of the same name once per row,
// which QFETCH reads by column name. The tests share no state of their own: each builds its images
// and widgets locally. Controls are painted either through PaintImage or through grab and render,
// which need no window on screen; the dialog test does show real windows.
class TestLookDraw : public QObject
{
    Q_OBJECT
private slots:
    void entryBoxDrawnAsTheStyleDrawsIt_data();
    void entryBoxDrawnAsTheStyleDrawsIt();
    void blendColors_data();
    void blendColors();
    void blendColorsRefusesAlphaAbove255();
    void lightenColor_data();
    void lightenColor();
    void grayscaleAndFade();
    void disabledPictures();
    void fillVerticalGradient();
    void fillVerticalGradientAsThePenDrawsIt_data();
    void fillVerticalGradientAsThePenDrawsIt();
    void fillVerticalGradientEmptyRect();
    void gradientColorsSingleStep();
    void gradientBitmapStyles();
    void arrows();
    void resourcePictures();
    void gradFillSteps();
    void panelDefaults();
    void panelBevels();
    void panelDiagonal();
    void panelFaceKeptAsDrawn_data();
    void panelFaceKeptAsDrawn();
    void panelPaintFollowsChanges_data();
    void panelPaintFollowsChanges();
    void panelSchemes();
    void headerDialogOpensCentredAndMovesByItsBand();
    void headerStripesFollowSizeAndOutline();
    void progressBarFill();
    void progressBarSetters();
    void progressBarEmptyRange();
};

void TestLookDraw::blendColors_data()
{
    QTest::addColumn<QColor>("c1");
    QTest::addColumn<QColor>("c2");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QColor>("expected");
    // The blend divides by 256: a full weight never reaches 255.
    QTest::newRow("full first") << QColor(255, 0, 0) << QColor(0, 0, 255) << 255 << QColor(254, 0, 0);
    QTest::newRow("full second") << QColor(255, 0, 0) << QColor(0, 0, 255) << 0 << QColor(0, 0, 254);
    // The weights are 128 and 127, and the division drops the fraction: 200 * 128 / 256 = 100, 100
    // * 255 / 256 = 99 and 200 * 127 / 256 = 99. Two equal channels therefore still lose one
    // level.
    QTest::newRow("half") << QColor(200, 100, 0) << QColor(0, 100, 200) << 128 << QColor(100, 99, 99);
}

void TestLookDraw::blendColors()
{
    QFETCH(QColor, c1);
    QFETCH(QColor, c2);
    QFETCH(int, alpha);
    QFETCH(QColor, expected);
    QCOMPARE(BlendColors(c1, c2, alpha), expected);
}

void TestLookDraw::blendColorsRefusesAlphaAbove255()
{
    // 256 is the first value past the accepted range. QFAIL records the failure and returns, it
    // does not throw, so the handler sees only what BlendColors raises.
    try {
        BlendColors(Qt::red, Qt::blue, 256);
        QFAIL("no assertion");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Echec de l'assertion"));
    }
}

void TestLookDraw::lightenColor_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QColor>("expected");
    // Each channel moves towards 255 by the given percentage of the distance left: 255 * 50 / 100
    // = 127.5, which gives 128.
    QTest::newRow("black 50") << QColor(0, 0, 0) << 50 << QColor(128, 128, 128);
    // Past 100 percent the channel would exceed 255 (382 here), so it has to stop at white instead
    // of wrapping round.
    QTest::newRow("black 150") << QColor(0, 0, 0) << 150 << QColor(255, 255, 255);
    QTest::newRow("navy 65") << QColor(0, 0, 128) << 65 << QColor(0xA6, 0xA6, 0xD3);
    // Halves go to the even neighbour: red is 178.5 and gives 178 (B2), whereas the 127.5 of the
    // first row gives 128. Blue is 128 + 127 * 0.7 = 216.9, hence 217 (D9). Plain rounding up
    // would break this row.
    QTest::newRow("navy 70") << QColor(0, 0, 128) << 70 << QColor(0xB2, 0xB2, 0xD9);
    QTest::newRow("gray 50") << QColor(128, 128, 128) << 50 << QColor(0xC0, 0xC0, 0xC0);
}

void TestLookDraw::lightenColor()
{
    QFETCH(QColor, color);
    QFETCH(int, percent);
    QFETCH(QColor, expected);
    QCOMPARE(LightenColor(color, percent), expected);
}

void TestLookDraw::grayscaleAndFade()
{
    QImage red(2, 1, QImage::Format_ARGB32);
    red.setPixel(0, 0, qRgba(255, 0, 0, 255));
    red.setPixel(1, 0, qRgba(255, 0, 0, 0));
    QImage gray = red;
    GrayscalePng(gray, 255);
    // Gray is a weighted brightness, with red counting for about 30 percent: 76, where a plain
    // mean of the channels would give 85.
    QCOMPARE(qRed(gray.pixel(0, 0)), 76);
    QCOMPARE(qGreen(gray.pixel(0, 0)), 76);
    QCOMPARE(qBlue(gray.pixel(0, 0)), 76);
    QCOMPARE(qAlpha(gray.pixel(0, 0)), 255);

    QImage faded = red;
    FadePng(faded, 127);
    // An opaque pixel comes down to 255 - 127 = 128, and one already transparent stays at 0
    // instead of wrapping to a high alpha.
    QCOMPARE(qAlpha(faded.pixel(0, 0)), 128);
    QCOMPARE(qAlpha(faded.pixel(1, 0)), 0);
}

void TestLookDraw::disabledPictures()
{
    // A plain bitmap is drawn with the mean of its channels, a PNG desaturated with its
    // transparency intact.
    QImage bmp(1, 1, QImage::Format_RGB32);
    bmp.setPixel(0, 0, qRgb(200, 100, 30));
    QImage canvas(2, 1, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        // The flag false asks for the disabled look. The mean is (200 + 100 + 30) / 3 = 110. The
        // inner block ends the painter before the pixel is read.
        DrawPicture(p, 0, 0, false, bmp);
    }
    QCOMPARE(QColor(canvas.pixel(0, 0)), QColor(110, 110, 110));

    QImage png(1, 1, QImage::Format_ARGB32);
    png.setPixel(0, 0, qRgba(255, 0, 0, 255));
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        DrawPicture(p, 1, 0, false, png);
        // With the flag true the same picture keeps its colours, so the two pixels of the canvas
        // show both states side by side.
        DrawPicture(p, 0, 0, true, png);
    }
    QCOMPARE(QColor(canvas.pixel(1, 0)), QColor(76, 76, 76));
    QCOMPARE(QColor(canvas.pixel(0, 0)), QColor(255, 0, 0));
}

void TestLookDraw::fillVerticalGradient()
{
    QImage img(3, 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        FillVerticalGradient(p, QRect(0, 0, 3, 10), QColor(0, 0, 0), QColor(255, 0, 0));
    }
    // Row i holds 255 / 10 * i with halves rounded to even: 25.5 gives 26, 76.5 gives 76, 127.5
    // gives 128. The step divides by the height and not by height - 1, so the last row stops at
    // 229.5, shown as 230, and the end colour itself is not reached.
    const int reds[10] = {0, 26, 51, 76, 102, 128, 153, 178, 204, 230};
    for (int y = 0; y < 10; ++y)
        QCOMPARE(qRed(img.pixel(2, y)), reds[y]);
}

// The strip as a pen drew it, a line per row of pixels: the bands that stand in for the lines
// must leave every pixel as the lines did, on a transparent button face as on an opaque grid
// title, moved, clipped, half outside the picture or faded.
void TestLookDraw::fillVerticalGradientAsThePenDrawsIt_data()
{
    QTest::addColumn<QRect>("band");
    QTest::addColumn<int>("format");
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<double>("opacity");
    // The format travels through the table as an int and is turned back into a QImage::Format when
    // the picture is made.
    const int opaque = int(QImage::Format_RGB32), face = int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("grid title") << QRect(3, 0, 57, 19) << opaque << QPoint() << QRect() << 1.0;
    QTest::newRow("button face") << QRect(0, 0, 75, 25) << face << QPoint() << QRect() << 1.0;
    // The translation puts the band's corner at (2 + 7, 3 - 2) = (9, 1), still inside the picture.
    QTest::newRow("moved") << QRect(2, 3, 30, 12) << face << QPoint(7, -2) << QRect() << 1.0;
    QTest::newRow("clipped") << QRect(0, 0, 60, 30) << opaque << QPoint() << QRect(10, 5, 17, 9) << 1.0;
    // In a picture of 64 by 40 this band spans columns -20 to 39 and rows 20 to 49, so it is cut
    // at the left and at the bottom. The colours must still be counted from the band's own top and
    // not from the visible part.
    QTest::newRow("half outside") << QRect(-20, 20, 60, 30) << opaque << QPoint() << QRect() << 1.0;
    QTest::newRow("one pixel wide") << QRect(5, 1, 1, 30) << face << QPoint() << QRect() << 1.0;
    QTest::newRow("faded") << QRect(1, 1, 40, 20) << face << QPoint() << QRect() << 0.5;
}

void TestLookDraw::fillVerticalGradientAsThePenDrawsIt()
{
    QFETCH(QRect, band);
    QFETCH(int, format);
    QFETCH(QPoint, moved);
    QFETCH(QRect, clip);
    QFETCH(double, opacity);
    const QColor top(20, 90, 200), bottom(240, 250, 130);
    // Draws one picture by either method with the same background, translation, clip and opacity,
    // so that a difference can come only from the strip itself.
    const auto draw = [&](bool Pen) {
        QImage img(64, 40, QImage::Format(format));
        img.fill(format == int(QImage::Format_RGB32) ? QColor(Qt::darkGreen) : QColor(Qt::transparent));
        QPainter p(&img);
        p.translate(moved);
        // A default QRect is invalid and stands for no clip; setting it would clip everything away
        // and make the two pictures trivially equal.
        if (clip.isValid())
            p.setClipRect(clip);
        p.setOpacity(opacity);
        if (!Pen) {
            FillVerticalGradient(p, band, top, bottom);
            return img;
        }
        // The strip as it was drawn before: a pen of each row's colour, one line per row.
        const int h = band.height();
        for (int i = 0; i < h; ++i) {
            // nearbyint rounds halves to even in the default rounding mode, the rounding the
            // strip's colours follow; another rounding would differ by one level on some rows.
            p.setPen(QColor(int(std::nearbyint(top.red() + double(bottom.red() - top.red()) / h * i)),
                            int(std::nearbyint(top.green() + double(bottom.green() - top.green()) / h * i)),
                            int(std::nearbyint(top.blue() + double(bottom.blue() - top.blue()) / h * i))));
            // A line includes both of its end points, hence the - 1: a band one pixel wide becomes
            // a line from a point to itself.
            p.drawLine(band.left(), band.top() + i, band.left() + band.width() - 1, band.top() + i);
        }
        return img;
    };
    // The text is empty when the pictures match; otherwise it becomes the failure message.
    const QString difference = FirstDifference(draw(false), draw(true));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestLookDraw::fillVerticalGradientEmptyRect()
{
    // A band of no height has nothing to divide: nothing is drawn.
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(Qt::green);
    QPainter p(&img);
    FillVerticalGradient(p, QRect(0, 1, 3, 0), Qt::black, Qt::white);
    p.end();
    QCOMPARE(QColor(img.pixel(1, 1)), QColor(Qt::green));
}

void TestLookDraw::gradientColorsSingleStep()
{
    const QVector<QColor> one = MakeGradientColors(Qt::red, Qt::blue, 1);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one[0], QColor(Qt::red));
    // Here both ends are included, so the step divides by count - 1: the middle of three is 200 /
    // 2 = 100 and 100 / 2 = 50. That divisor is 0 for a single colour, which is why a count of one
    // is tested apart.
    const QVector<QColor> three = MakeGradientColors(QColor(0, 0, 0), QColor(200, 100, 0), 3);
    QCOMPARE(three[1], QColor(100, 50, 0));
    QCOMPARE(three[2], QColor(200, 100, 0));
}

void TestLookDraw::gradientBitmapStyles()
{
    QImage img;
    // No bands at all still fills the picture, wholly in the start colour; the far corner is read
    // to show it.
    MakeGradientBitmap(40, 8, Qt::red, Qt::blue, 0, gsLeft, false, img);
    QCOMPARE(QColor(img.pixel(39, 7)), QColor(Qt::red));

    // gsRight starts from the right edge, so the first colour, red, lies at column 39. Both edge
    // pixels hold the exact colours, without a mixed band.
    MakeGradientBitmap(40, 8, Qt::red, Qt::blue, 4, gsRight, false, img);
    QCOMPARE(QColor(img.pixel(0, 4)), QColor(Qt::blue));
    QCOMPARE(QColor(img.pixel(39, 4)), QColor(Qt::red));

    QImage bottom, centre;
    MakeGradientBitmap(8, 40, Qt::red, Qt::blue, 4, gsBottom, false, bottom);
    // glCenter gives the same picture as gsBottom: the first colour at the bottom and the second
    // in the top row.
    MakeGradientBitmap(8, 40, Qt::red, Qt::blue, 4, glCenter, false, centre);
    QCOMPARE(centre, bottom);
    QCOMPARE(QColor(bottom.pixel(4, 0)), QColor(Qt::blue));

    // One band: the start colour, without dividing by zero.
    MakeGradientBitmap(40, 8, Qt::red, Qt::blue, 1, gsLeft, true, img);
    QCOMPARE(QColor(img.pixel(20, 4)), QColor(Qt::red));
}

void TestLookDraw::arrows()
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    DrawDownArrow(p, 1, 1);
    p.end();
    int rowWidths[4] = {};
    // Counts the black pixels of each row, the arrow's top being at y = 1. The widths 7, 5, 3, 1
    // describe a triangle pointing down; its horizontal place is not checked.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            rowWidths[y] += img.pixel(x, y + 1) == qRgb(0, 0, 0) ? 1 : 0;
    QCOMPARE(rowWidths[0], 7);
    QCOMPARE(rowWidths[1], 5);
    QCOMPARE(rowWidths[2], 3);
    QCOMPARE(rowWidths[3], 1);
}

void TestLookDraw::resourcePictures()
{
    // The pictures the controls load by name travel inside the library.
    for (const char *name : {"GRID_DOWN", "GRID_NEW", "GRID_EDIT", "GRID_OK", "DOWNELT", "FINDELT",
                             "CANCELELT", "NEWELT", "FRCOLOR", "BKCOLOR", "LNCOLOR", "DROPDOWN"})
        QVERIFY2(!LoadResourcePicture(QLatin1String(name)).isNull(), name);
    QCOMPARE(LoadResourcePicture(QStringLiteral("FRCOLOR")).size(), QSize(32, 16));
    QCOMPARE(LoadResourcePicture(QStringLiteral("DROPDOWN")).size(), QSize(5, 5));
    // An unknown name gives a null image and not an exception, so a caller can test the result
    // with isNull.
    QVERIFY(LoadResourcePicture(QStringLiteral("PAS_DE_TELLE_IMAGE")).isNull());
}

void TestLookDraw::gradFillSteps()
{
    TGMGradFill fill;
    fill.resize(100, 25);
    // The caption is emptied so that no text can cover the pixels read below.
    fill.setCaption(QString());
    fill.setStartColor(Qt::red);
    fill.setEndColor(Qt::blue);
    fill.setColorSteps(256); // low byte 0: no bands
    QImage img = fill.PaintImage();
    QCOMPARE(QColor(img.pixel(90, 20)), QColor(Qt::red));
    fill.setColorSteps(257); // low byte 1: a single band
    img = fill.PaintImage();
    QCOMPARE(QColor(img.pixel(90, 20)), QColor(Qt::red));
    fill.setColorSteps(255);
    img = fill.PaintImage();
    // With many bands the right end nears the end colour. A threshold is used because column 98
    // need not lie in the last band.
    QVERIFY(QColor(img.pixel(98, 20)).blue() > 200);
}

void TestLookDraw::panelDefaults()
{
    TqoPanel panel;
    panel.resize(60, 40);
    QCOMPARE(panel.ColorScheme(), csDesert);
    const QImage img = panel.PaintImage();
    // The default look is sunken: the dark colour on the left and top edges, the light one on the
    // right and bottom, one pixel thick.
    QCOMPARE(QColor(img.pixel(0, 20)), rgb(0x9B6900));  // left, dark
    QCOMPARE(QColor(img.pixel(30, 0)), rgb(0x9B6900));  // top, dark
    QCOMPARE(QColor(img.pixel(59, 20)), rgb(0xD58F00)); // right, light
    QCOMPARE(QColor(img.pixel(30, 39)), rgb(0xD58F00)); // bottom, light
    // Rows 1 and 37 lie inside the frame, so they show the face itself, whose blue falls from top
    // to bottom.
    QVERIFY(QColor(img.pixel(30, 1)).blue() > QColor(img.pixel(30, 37)).blue());
}

void TestLookDraw::panelBevels()
{
    TqoPanel panel;
    panel.resize(40, 40);
    panel.setColorDark(Qt::black);
    panel.setColorLight(Qt::red);
    panel.setColorFace(Qt::white);
    // The same colour for both ends makes the face plain white, so a pixel that is not white must
    // belong to a bevel.
    panel.setColorGrad(Qt::white);
    panel.setBevelOuter(bvNone);
    panel.setBevelInner(bvRaised);
    QImage img = panel.PaintImage();
    QCOMPARE(QColor(img.pixel(0, 20)), QColor(Qt::red)); // raised: light top-left, from the edge

    // With width 2 the frames stack inwards from the edge: the lowered one takes columns 0 and 1,
    // the raised one 2 and 3, and the face begins at 4.
    panel.setBevelOuter(bvLowered);
    panel.setBevelWidth(2);
    img = panel.PaintImage();
    QCOMPARE(QColor(img.pixel(1, 20)), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(2, 20)), QColor(Qt::red)); // inner frames start 2 pixels in
    QCOMPARE(QColor(img.pixel(4, 20)), QColor(Qt::white));

    panel.setBevelInner(bvNone);
    panel.setBevelWidth(1);
    // Only the top side is left to the outer bevel; the other three edges must show the face up to
    // the border, with no gap kept for the frame.
    panel.setOuterBorders(bkTop);
    img = panel.PaintImage();
    QCOMPARE(QColor(img.pixel(20, 0)), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(0, 20)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(39, 20)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(20, 39)), QColor(Qt::white));
}

void TestLookDraw::panelDiagonal()
{
    TqoPanel panel;
    panel.resize(30, 20);
    panel.setBevelOuter(bvNone);
    panel.setColorFace(Qt::red);
    panel.setColorGrad(Qt::blue);
    panel.setFillDirection(fdDiagonal);
    const QImage img = panel.PaintImage();
    // The face colour starts exactly in the top left corner, while the opposite corner only comes
    // close to the second colour, hence the limits below instead of an exact value.
    QCOMPARE(QColor(img.pixel(0, 0)), QColor(Qt::red));
    // The corner lies on the second-last of the W + H + 1 lines.
    QVERIFY(QColor(img.pixel(29, 19)).blue() > 240);
    QVERIFY(QColor(img.pixel(29, 19)).red() < 15);
}

void TestLookDraw::panelFaceKeptAsDrawn_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QSize>("size");
    QTest::newRow("horizontal bar") << int(fdHorizontal) << QSize(640, 27);
    QTest::newRow("vertical") << int(fdVertical) << QSize(50, 80);
    QTest::newRow("diagonal") << int(fdDiagonal) << QSize(30, 20);
    QTest::newRow("one pixel") << int(fdHorizontal) << QSize(1, 1);
}

// A panel's face comes from the faces kept once drawn: the same pixels as the lines drawn
// where nothing is kept (another image format), the second paint as the first.
void TestLookDraw::panelFaceKeptAsDrawn()
{
    QFETCH(int, direction);
    QFETCH(QSize, size);
    const QColor from(250, 10, 30), to(20, 120, 240);
    TqoPanel panel;
    panel.resize(size);
    // Without a bevel the face covers the whole image and can be compared pixel for pixel with the
    // bare gradient.
    panel.setBevelOuter(bvNone);
    panel.setColorFace(from);
    panel.setColorGrad(to);
    panel.setFillDirection(TFillDirection(direction));
    const QImage first = panel.PaintImage();
    QCOMPARE(panel.PaintImage(), first);

    QImage lines(size, QImage::Format_ARGB32);
    // A pixel the gradient missed would stay transparent and turn black in the conversion below,
    // so a gap shows up as a difference.
    lines.fill(Qt::transparent);
    QPainter p(&lines);
    PaintPanelGradient(p, size.width(), size.height(), from, to, TFillDirection(direction));
    p.end();
    // Comparing images also compares their formats, so the reference is brought to RGB32, the
    // format PaintImage returns.
    QCOMPARE(first, lines.convertToFormat(QImage::Format_RGB32));
}

void TestLookDraw::panelPaintFollowsChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("caption") << "caption";
    QTest::newRow("face colour") << "face";
    QTest::newRow("size") << "size";
    QTest::newRow("disabled") << "disabled";
    QTest::newRow("bevel") << "bevel";
    QTest::newRow("font") << "font";
}

// The panel shows again the face it painted last while nothing it is painted from changed:
// after any change its paint is the panel as it now stands.
void TestLookDraw::panelPaintFollowsChanges()
{
    QFETCH(QString, change);
    TqoPanel panel;
    panel.resize(120, 30);
    panel.setCaption(QStringLiteral("Avant"));
    QImage picture(QSize(8, 8), QImage::Format_RGB32);
    picture.fill(Qt::red);
    panel.setPicture(picture);
    // grab goes through the widget's paint event even though the panel is not shown, and that is
    // where the last face painted can be used again. The conversion gives it the format of
    // PaintImage.
    const auto shown = [&panel] { return panel.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // This first paint must come before the change: it gives the panel a face to keep, which the
    // later paint could wrongly show again.
    const QImage before = shown();
    QCOMPARE(before, panel.PaintImage());
    if (change == QLatin1String("caption"))
        panel.setCaption(QStringLiteral("Après"));
    else if (change == QLatin1String("face"))
        panel.setColorFace(Qt::green);
    else if (change == QLatin1String("size"))
        panel.resize(150, 30);
    else if (change == QLatin1String("disabled"))
        panel.setEnabled(false);
    else if (change == QLatin1String("bevel"))
        panel.setBevelOuter(bvRaised);
    else if (change == QLatin1String("font"))
        panel.setFont(QFont(panel.font().family(), 20));
    const QImage after = shown();
    // Shows that the change is visible at all; without this, the comparison below could pass for a
    // change that alters nothing.
    QVERIFY(after != before);
    QCOMPARE(after, panel.PaintImage());
}

void TestLookDraw::panelSchemes()
{
    TqoPanel panel;
    panel.setColorScheme(csNeoSky);
    QCOMPARE(panel.ColorGrad(), rgb(0xFFE1A4));
    panel.setColorScheme(csSky);
    QCOMPARE(panel.ColorGrad(), rgb(0xC1E0FF));
    QCOMPARE(panel.ColorDark(), rgb(0x0059B3));
    // Changing one colour by hand turns the scheme into csCustom but leaves the scheme's other
    // colours in place, as the dark one shows.
    panel.setColorLight(Qt::red);
    QCOMPARE(panel.ColorScheme(), csCustom);
    QCOMPARE(panel.ColorDark(), rgb(0x0059B3));
}

void TestLookDraw::progressBarFill()
{
    TqoProgressBar bar;
    bar.resize(202, 16);
    bar.setColorBorder(Qt::black);
    bar.setBackColorFace(Qt::white);
    bar.setBackColorGrad(Qt::white);
    bar.setForeColorFace(Qt::blue);
    bar.setForeColorGrad(Qt::blue);
    bar.setPosition(50);
    // The border takes a pixel at each end, leaving 202 - 2 = 200 for the bar. Half of that is
    // 100, in columns 1 to 100, so column 99 is filled and 101 is not.
    QCOMPARE(bar.FillSize(), 100);
    const QImage img = bar.PaintImage();
    QCOMPARE(QColor(img.pixel(1, 8)), QColor(Qt::blue));
    QCOMPARE(QColor(img.pixel(99, 8)), QColor(Qt::blue));
    QCOMPARE(QColor(img.pixel(101, 8)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(0, 8)), QColor(Qt::black));
}

void TestLookDraw::progressBarSetters()
{
    TqoProgressBar bar;
    bar.setPosition(-1);
    QCOMPARE(bar.Position(), 0);
    // The maximum does not go below 1: the 0 asked for is replaced and not ignored.
    bar.setMax(0);
    QCOMPARE(bar.Max(), 1);
    bar.setMax(100);
    // A minimum above the maximum is ignored, and the former 0 stays. The maximum is put back to
    // 100 first, so that 150 is out of range.
    bar.setMin(150);
    QCOMPARE(bar.Min(), 0);
    bar.setStep(30);
    bar.StepIt();
    bar.StepIt();
    bar.StepIt();
    bar.StepIt();
    QCOMPARE(bar.Position(), 120); // no upper limit: the bar shows full

    bar.setColorScheme(TqoProgressBar::csNight);
    const QColor border = bar.ColorBorder();
    bar.setForeColorFace(Qt::red);
    QCOMPARE(bar.ColorScheme(), TqoProgressBar::csCustom);
    QCOMPARE(bar.ColorBorder(), border);
    // The value is written as blue, green, red: blue 0x80, green 0x40, red 0. It comes from the
    // csNight scheme and survives the change of the other colour.
    QCOMPARE(bar.BackColorFace(), fromTColor(0x00804000));
}

void TestLookDraw::progressBarEmptyRange()
{
    // Min equal to Max has no fraction: empty below Max, full at it, never a division by 0.
    TqoProgressBar bar;
    bar.resize(52, 16);
    bar.setMax(10);
    // A minimum equal to the maximum is accepted, unlike one above it, so the setters do let an
    // empty range through and the fill has to cope with it.
    bar.setMin(10);
    QCOMPARE(bar.Min(), 10);
    QCOMPARE(bar.FillSize(), 0);
    bar.setPosition(10);
    // Full means the inner width, 52 - 2 = 50.
    QCOMPARE(bar.FillSize(), 50);
    QVERIFY(!bar.PaintImage().isNull());
    bar.setOrientation(TqoProgressBar::pbVertical);
    QVERIFY(!bar.PaintImage().isNull());
}

// A dialog with a title band has no frame; nobody placed it, so it opens centred over the
// window it belongs to, and a drag of the band moves it. A dialog placed by its opener
// keeps its place.
void TestLookDraw::headerDialogOpensCentredAndMovesByItsBand()
{
    QWidget main;
    main.setGeometry(100, 80, 1000, 640);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QDialog dlg(&main);
    auto *band = new TqoHeader(&dlg);
    dlg.resize(400, 220);
    band->setGeometry(0, 0, 400, 30);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Adding the band is enough to take the frame off the dialog; the test sets no window flag
    // itself.
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
    const QPoint centre = main.frameGeometry().center();
    // The distance is the sum of the horizontal and vertical gaps; 4 pixels are allowed for
    // rounding and the window system.
    QVERIFY2((dlg.frameGeometry().center() - centre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("dialog at %1,%2").arg(dlg.x()).arg(dlg.y())));

    const QPoint start = dlg.pos();
    const QPoint grip(60, 12);
    // The events go straight to the band, without the real pointer. mapToGlobal is worked out at
    // each call, so the screen position includes any move the dialog has already made.
    const auto send = [&](QEvent::Type type, const QPoint &local, Qt::MouseButtons held) {
        QMouseEvent e(type, local, band->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(band, &e);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(30, 40), Qt::LeftButton);
    // The dialog has moved by now, so the same local point lies (30, 40) further on the screen.
    // The release must not count as another move, or the dialog would end at twice the offset.
    send(QEvent::MouseButtonRelease, grip + QPoint(30, 40), Qt::NoButton);
    QCOMPARE(dlg.pos(), start + QPoint(30, 40));
    dlg.hide();

    QDialog placed(&main);
    // The move comes before the dialog is shown, which is what marks it as placed by its opener.
    placed.move(10, 20);
    placed.resize(300, 150);
    new TqoHeader(&placed);
    placed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&placed));
    QCOMPARE(placed.pos(), QPoint(10, 20));
}

// The form's stripes and outline, kept between paints, follow its size and outline colour.
void TestLookDraw::headerStripesFollowSizeAndOutline()
{
    QDialog dlg;
    auto *band = new TqoHeader(&dlg);
    dlg.resize(300, 160);
    band->setGeometry(0, 0, 300, 30);
    // Reads the bottom right pixel of a fresh grab, which belongs to the outline. After a resize
    // it lies where the former picture did not reach, so an outline kept at the old size would be
    // noticed.
    const auto corner = [&dlg] {
        const QImage shot = dlg.grab().toImage();
        return QColor(shot.pixel(shot.width() - 1, shot.height() - 1));
    };
    const QImage before = dlg.grab().toImage();
    QCOMPARE(corner(), clGreen);
    // Two rows of the stripes: the lighter one and the face.
    QCOMPARE(QColor(before.pixel(150, 100)), LightenColor(clBtnFace, 50));
    QCOMPARE(QColor(before.pixel(150, 101)), clBtnFace);
    dlg.resize(360, 200);
    QCOMPARE(corner(), clGreen);
    // Row 120 is even, like row 100 above, so it must again be a lighter stripe.
    QCOMPARE(QColor(dlg.grab().toImage().pixel(200, 120)), LightenColor(clBtnFace, 50));
    // The size stays the same here, so only the new colour can cause the kept picture to be made
    // again.
    band->setWindowOutLine(clNavy);
    QCOMPARE(corner(), clNavy);
}

void TestLookDraw::entryBoxDrawnAsTheStyleDrawsIt_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("under");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<qreal>("ratio");
    const QColor window = QApplication::palette().color(QPalette::Window), dark(0x1f, 0x2f, 0x4f);
    // The style flags are kept as an int for the table and combined bit by bit; a state of 0 means
    // disabled, since State_Enabled is missing.
    const int on = int(QStyle::State_Enabled), focus = on | int(QStyle::State_HasFocus);
    QTest::newRow("the till's barcode box") << QSize(1558, 27) << on << window << false << 1.0;
    QTest::newRow("with the focus") << QSize(1558, 27) << focus << window << false << 1.0;
    QTest::newRow("on a dark panel, with the focus") << QSize(1558, 27) << focus << dark << false << 1.0;
    QTest::newRow("the price box") << QSize(120, 22) << on << window << false << 1.0;
    QTest::newRow("disabled") << QSize(120, 22) << 0 << window << false << 1.0;
    QTest::newRow("read only") << QSize(120, 22) << (on | int(QStyle::State_ReadOnly)) << window << false
                               << 1.0;
    QTest::newRow("right to left") << QSize(300, 24) << focus << window << true << 1.0;
    QTest::newRow("on a screen of double density") << QSize(300, 24) << focus << dark << false << 2.0;
    QTest::newRow("a box too small to be copied") << QSize(8, 8) << on << window << false << 1.0;
}

// A box drawn from the copy kept for its size and look shows what the application's style draws,
// the first time (the copy made) as the next (the copy used), whatever lies under it; and so does a
// text box given that style, its text included.
void TestLookDraw::entryBoxDrawnAsTheStyleDrawsIt()
{
    QFETCH(QSize, size);
    QFETCH(int, state);
    QFETCH(QColor, under);
    QFETCH(bool, rightToLeft);
    QFETCH(qreal, ratio);
    QLineEdit box;
    box.resize(size);
    QStyle *cached = EntryBoxStyle();
    // If both were the same style, the comparisons below would set it against itself and prove
    // nothing.
    QVERIFY(cached != QApplication::style());
    const auto draw = [&](QStyle *Style) {
        QStyleOptionFrame o;
        o.initFrom(&box);
        // The picture is 6 by 4 larger than the box, which sits at (3, 2), so a margin of the
        // colour underneath stays on each side. Anything drawn outside the box shows there.
        o.rect = QRect(QPoint(3, 2), size);
        o.state = QStyle::State(state) | QStyle::State_Sunken;
        o.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        o.lineWidth = Style->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, &box);
        o.midLineWidth = 0;
        // The image is sized in device pixels and the ratio set afterwards, so the painter goes on
        // in logical units: 300 by 24 at ratio 2 gives an image of 612 by 56.
        QImage picture((size + QSize(6, 4)) * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(under);
        QPainter p(&picture);
        Style->drawPrimitive(QStyle::PE_PanelLineEdit, &o, &p, &box);
        return picture;
    };
    for (int round = 0; round < 2; ++round)
        QCOMPARE(draw(cached), draw(QApplication::style()));

    // The widget pictures below are made at a ratio of 1, so the double density row ends with the
    // direct drawing.
    if (ratio != 1.0)
        return;
    // Puts a real text box on a panel painted in the colour underneath, so that the style is
    // reached through the widget's own painting. The focus flag is not carried over: the panel is
    // not shown, and its box has no focus.
    const auto render = [&](QStyle *Style) {
        QWidget panel;
        panel.setAutoFillBackground(true);
        QPalette pal = panel.palette();
        pal.setColor(QPalette::Window, under);
        panel.setPalette(pal);
        panel.resize(size + QSize(6, 4));
        auto *edit = new QLineEdit(QStringLiteral("437,74"), &panel);
        // setStyle does not take ownership, so the style outlives the box, which is deleted with
        // its panel, and can serve the next round.
        edit->setStyle(Style);
        edit->setGeometry(QRect(QPoint(3, 2), size));
        edit->setEnabled(state & QStyle::State_Enabled);
        edit->setReadOnly(state & QStyle::State_ReadOnly);
        edit->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QImage picture(panel.size(), QImage::Format_ARGB32_Premultiplied);
        panel.render(&picture);
        return picture;
    };
    for (int round = 0; round < 2; ++round)
        QCOMPARE(render(cached), render(QApplication::style()));
}

// Supplies a main function with a QApplication, which the widgets, the palette and the styles used
// above need.
QTEST_MAIN(TestLookDraw)
#include "tst_lookDraw.moc"
