// Draws the tool-strip pictures of the main window: for each language index
// L (0 Simplified Chinese, 1 Traditional Chinese, 2 English) and button k
// (0..8) the files "<L><2k+1>.bmp" (normal) and "<L><2k+2>.bmp" (under the
// mouse), 73 x 81 pixels, a pictogram above the caption.
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cstdio>

namespace {

// Picture size in pixels. The glyph box runs from 18 to 55 across and from 8 to 45 down, so it is
// centred at 36.5 like the width. The caption band runs from 52 to 76.
constexpr int Width = 73;
constexpr int Height = 81;

enum class Glyph { Start, Stop, Save, Specimen, Standard, Open, Wizard, Zero, Close };

// The index is the button number k. This order must match the columns of kCaptions.
constexpr std::array<Glyph, 9> kGlyphs = {Glyph::Start, Glyph::Stop,   Glyph::Save,
                                          Glyph::Specimen, Glyph::Standard, Glyph::Open,
                                          Glyph::Wizard, Glyph::Zero,   Glyph::Close};

// Rows are the language index and columns are the button index. The strings are decoded as UTF-8
// in picture().
const char* const kCaptions[3][9] = {
    {"开始", "停止", "保存", "试样", "标准", "打开", "向导", "归零", "关闭"},
    {"開始", "停止", "保存", "試樣", "標準", "打開", "嚮導", "歸零", "關閉"},
    {"Start", "Stop", "Save", "Specimen", "Standard", "Open", "Wizard", "Zero", "Close"},
};

// Draws the pictogram around the box centre c. Coordinates are fractions of the box width s, so a
// different box scales the glyph. The outline pen is set first. The cases that change the pen
// either restore it or draw nothing after the change.
void drawGlyph(QPainter& p, Glyph g, const QRectF& box)
{
    const QPointF c = box.center();
    const double s = box.width();
    QPen outline(QColor(40, 40, 60), 2);
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    switch (g) {
    case Glyph::Start: {
        // With s = 37, the base of the triangle lies 11.1 px left of centre and its tip 14.06 px
        // right.
        QPolygonF tri({QPointF(c.x() - s * 0.3, c.y() - s * 0.38), QPointF(c.x() - s * 0.3, c.y() + s * 0.38),
                       QPointF(c.x() + s * 0.38, c.y())});
        p.setBrush(QColor(46, 160, 67));
        p.drawPolygon(tri);
        break;
    }
    case Glyph::Stop:
        p.setBrush(QColor(210, 45, 45));
        p.drawRoundedRect(QRectF(c.x() - s * 0.34, c.y() - s * 0.34, s * 0.68, s * 0.68), 4, 4);
        break;
    case Glyph::Save: {
        const QRectF body(c.x() - s * 0.38, c.y() - s * 0.38, s * 0.76, s * 0.76);
        p.setBrush(QColor(52, 101, 164));
        p.drawRoundedRect(body, 3, 3);
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(body.left() + s * 0.14, body.top(), s * 0.44, s * 0.26));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(body.left() + s * 0.1, body.center().y() + s * 0.02, s * 0.56, s * 0.3));
        break;
    }
    case Glyph::Specimen: {
        // A tensile specimen: wide grips, narrow gauge section.
        QPainterPath path;
        // With s = 37, w = 29.6, h = 18.5, grip = 7.4 and neck = 8.325. The neck is 45% of the
        // height.
        const double w = s * 0.8, h = s * 0.5, grip = s * 0.2, neck = h * 0.45;
        const double x0 = c.x() - w / 2, y0 = c.y() - h / 2;
        path.moveTo(x0, y0);
        path.lineTo(x0 + grip, y0);
        // The curve from the grip to the neck spans a fixed 8 px that does not scale with s.
        path.quadTo(x0 + grip + 4, c.y() - neck / 2, x0 + grip + 8, c.y() - neck / 2);
        path.lineTo(x0 + w - grip - 8, c.y() - neck / 2);
        path.quadTo(x0 + w - grip - 4, c.y() - neck / 2, x0 + w - grip, y0);
        path.lineTo(x0 + w, y0);
        path.lineTo(x0 + w, y0 + h);
        path.lineTo(x0 + w - grip, y0 + h);
        path.quadTo(x0 + w - grip - 4, c.y() + neck / 2, x0 + w - grip - 8, c.y() + neck / 2);
        path.lineTo(x0 + grip + 8, c.y() + neck / 2);
        path.quadTo(x0 + grip + 4, c.y() + neck / 2, x0 + grip, y0 + h);
        path.lineTo(x0, y0 + h);
        path.closeSubpath();
        p.setBrush(QColor(160, 170, 185));
        p.drawPath(path);
        break;
    }
    case Glyph::Standard: {
        const QRectF page(c.x() - s * 0.3, c.y() - s * 0.4, s * 0.6, s * 0.8);
        p.setBrush(Qt::white);
        p.drawRect(page);
        p.setPen(QPen(QColor(52, 101, 164), 2));
        for (int i = 0; i < 4; ++i) {
            const double y = page.top() + s * 0.16 + i * s * 0.15;
            p.drawLine(QPointF(page.left() + s * 0.1, y), QPointF(page.right() - s * 0.1, y));
        }
        break;
    }
    case Glyph::Open: {
        p.setBrush(QColor(230, 180, 60));
        QPolygonF folder({QPointF(c.x() - s * 0.4, c.y() - s * 0.28), QPointF(c.x() - s * 0.12, c.y() - s * 0.28),
                          QPointF(c.x() - s * 0.04, c.y() - s * 0.18), QPointF(c.x() + s * 0.4, c.y() - s * 0.18),
                          QPointF(c.x() + s * 0.4, c.y() + s * 0.32), QPointF(c.x() - s * 0.4, c.y() + s * 0.32)});
        p.drawPolygon(folder);
        break;
    }
    case Glyph::Wizard: {
        // The wand is drawn first so the star covers its tip. The outline pen is then restored for
        // the star.
        p.setPen(QPen(QColor(80, 60, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - s * 0.32, c.y() + s * 0.32), QPointF(c.x() + s * 0.12, c.y() - s * 0.12));
        p.setPen(outline);
        p.setBrush(QColor(250, 200, 40));
        QPolygonF star;
        // Ten points alternate between an outer radius of 0.2s and an inner one of 0.09s, 36°
        // apart and starting straight up. This gives a five-pointed star centred 0.2s right of and
        // above c.
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2 == 0) ? s * 0.2 : s * 0.09;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(c.x() + s * 0.2 + r * std::cos(a), c.y() - s * 0.2 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case Glyph::Zero: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(52, 101, 164), 4));
        // The ellipse is 0.44s wide and 0.68s tall, drawn as an unfilled ring. A green bar 0.4s
        // below the centre sits beneath it.
        p.drawEllipse(QRectF(c.x() - s * 0.22, c.y() - s * 0.34, s * 0.44, s * 0.68));
        p.setPen(QPen(QColor(46, 160, 67), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - s * 0.4, c.y() + s * 0.4), QPointF(c.x() + s * 0.4, c.y() + s * 0.4));
        break;
    }
    case Glyph::Close: {
        p.setPen(QPen(QColor(190, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - s * 0.28, c.y() - s * 0.28), QPointF(c.x() + s * 0.28, c.y() + s * 0.28));
        p.drawLine(QPointF(c.x() + s * 0.28, c.y() - s * 0.28), QPointF(c.x() - s * 0.28, c.y() + s * 0.28));
        break;
    }
    }
}

// Renders one picture. The hover variant differs only in its warmer background and a 1 px orange
// border.
QImage picture(int language, int button, bool hover)
{
    QImage img(Width, Height, QImage::Format_RGB888);
    img.fill(hover ? QColor(255, 236, 190) : QColor(236, 240, 246));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (hover) {
        p.setPen(QPen(QColor(230, 160, 40), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel offset centres the 1 px line on the outermost pixels instead of splitting
        // it across two rows.
        p.drawRoundedRect(QRectF(0.5, 0.5, Width - 1, Height - 1), 4, 4);
    }
    drawGlyph(p, kGlyphs[static_cast<std::size_t>(button)], QRectF(18, 8, 37, 37));
    // English captions use DejaVu Sans and Chinese captions use WenQuanYi Micro Hei. Qt
    // substitutes another font when the named one is absent.
    QFont font(language == 2 ? QStringLiteral("DejaVu Sans") : QStringLiteral("WenQuanYi Micro Hei"));
    font.setBold(true);
    const QString caption = QString::fromUtf8(kCaptions[language][button]);
    // Shrinks the pixel size one step at a time, from 12 for English or 14 for Chinese, until the
    // caption fits in 67 px. The last size tried is 9, so a caption still too wide stays at 9.
    for (int size = language == 2 ? 12 : 14; size > 8; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(caption) <= Width - 6) {
            break;
        }
    }
    p.setFont(font);
    p.setPen(QColor(30, 30, 50));
    // The caption is centred in the band below the glyph box.
    p.drawText(QRect(0, 52, Width, 24), Qt::AlignCenter, caption);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication exists so the tool runs without a display. Text layout and fonts
    // need the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: strevant_mkimages OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the folder, parents included, when it is missing.
    if (!out.exists() && !QDir().mkpath(out.path())) {
        return 1;
    }
    for (int language = 0; language < 3; ++language) {
        for (int button = 0; button < 9; ++button) {
            for (int hover = 0; hover < 2; ++hover) {
                // Normal pictures get odd numbers and hover pictures even ones. For example,
                // English (2), button 3, hover gives n = 8 and "28.bmp", while Simplified Chinese
                // button 8 normal gives "017.bmp".
                const int n = 2 * button + 1 + hover;
                const QString name = out.filePath(QStringLiteral("%1%2.bmp").arg(language).arg(n));
                // The first failed save stops the run with exit code 1. Pictures already written
                // stay in place.
                if (!picture(language, button, hover != 0).save(name, "BMP")) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                    return 1;
                }
            }
        }
    }
    return 0;
}
