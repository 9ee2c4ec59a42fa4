/*
 * Draws the program's branding from SVG resources and lays out the branded frame that dialogs such
 * as the About box build on. BuildBrandedFrame fixes the window size and places a navy top band
 * with the logo and a sky-blue left band with the icon. It also places a white main area, all at
 * absolute positions. It returns the main area's layout already holding the product name, version
 * and maker, so callers append their widgets below. CentreOnScreen centres a window on its
 * screen's available area.
 */
#include "gui/brand.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace corvane::gui {
namespace {

const QColor kNavy(0, 0, 128);
const QColor kSkyBlue(166, 202, 240);

QPixmap Render(const QString& resource, QSize size) {
    // Drawn for the screen's pixel density, so the pictures stay sharp on a high-DPI display.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap holds size × ratio device pixels: at ratio 2 a 64-pixel icon is drawn into 128 ×
    // 128, then tagged with the ratio so it lays out as 64.
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    // The renderer fills the whole pixmap, whatever the SVG's own size, so callers must pass the
    // size they want shown.
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QFont BrandFont(int pixelSize, bool bold, bool italic) {
    // Carlito stands in for Calibri where that is not installed: it has the same metrics.
    QFont font;
    font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QLabel* MakeText(const QString& name, const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    label->setPalette(palette);
    return label;
}

QWidget* MakeBand(const QString& name, const QColor& color, const QRect& geometry,
                  QWidget* parent) {
    auto* band = new QWidget(parent);
    band->setObjectName(name);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, color);
    band->setPalette(palette);
    band->setGeometry(geometry);
    return band;
}

}  // namespace

QPixmap ProgramIconPixmap(int size) {
    return Render(QStringLiteral(":/branding/corvane.svg"), QSize(size, size));
}

QIcon ProgramIcon() {
    QIcon icon;
    // Several sizes let QIcon pick the closest for each use instead of scaling one picture.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(ProgramIconPixmap(size));
    return icon;
}

QPixmap LogoPixmap(int height) {
    const QString resource = QStringLiteral(":/branding/corvane-logo.svg");
    const QSize natural = QSvgRenderer(resource).defaultSize();
    // Keeps the SVG's aspect ratio: a 400 × 100 logo at height 57 becomes 228 × 57. A resource
    // with no height gives a square.
    const int width = natural.height() > 0 ? natural.width() * height / natural.height() : height;
    return Render(resource, QSize(width, height));
}

BrandedFrame BuildBrandedFrame(QWidget* window, QSize clientSize, int topBandHeight,
                               int leftBandWidth) {
    window->setFixedSize(clientSize);
    BrandedFrame frame;
    frame.topBand = MakeBand(QStringLiteral("TopBand"), kNavy,
                             QRect(0, 0, clientSize.width(), topBandHeight), window);
    auto* logo = new QLabel(frame.topBand);
    logo->setObjectName(QStringLiteral("Logo"));
    // Eight pixels shorter than the band and placed 4 down, the logo leaves 4 pixels above and
    // below.
    const QPixmap logoPixmap = LogoPixmap(topBandHeight - 8);
    logo->setPixmap(logoPixmap);
    // deviceIndependentSize is the logical size, so the label does not grow with the pixel ratio.
    logo->setGeometry(QRect(QPoint(12, 4), logoPixmap.deviceIndependentSize().toSize()));

    const int bandsHeight = clientSize.height() - topBandHeight;
    frame.leftBand = MakeBand(QStringLiteral("LeftBand"), kSkyBlue,
                              QRect(0, topBandHeight, leftBandWidth, bandsHeight), window);
    auto* icon = new QLabel(frame.leftBand);
    icon->setObjectName(QStringLiteral("Icon"));
    icon->setPixmap(ProgramIconPixmap(64));
    // Centred across the band: a band 148 wide puts the icon at x = 42.
    icon->setGeometry((leftBandWidth - 64) / 2, 24, 64, 64);

    frame.mainArea = MakeBand(
        QStringLiteral("MainArea"), Qt::white,
        QRect(leftBandWidth, topBandHeight, clientSize.width() - leftBandWidth, bandsHeight),
        window);
    frame.layout = new QVBoxLayout(frame.mainArea);
    frame.layout->setContentsMargins(12, 12, 12, 12);
    frame.layout->setSpacing(2);
    frame.productName = MakeText(QStringLiteral("ProductName"), QStringLiteral("Corvane "),
                                 BrandFont(60, true, true), frame.mainArea);
    frame.version = MakeText(QStringLiteral("Version"), QStringLiteral("2.0"),
                             BrandFont(23, false, false), frame.mainArea);
    frame.maker = MakeText(QStringLiteral("Copyright"), QStringLiteral("Halvorix"),
                           BrandFont(18, false, true), frame.mainArea);
    frame.layout->addWidget(frame.productName);
    frame.layout->addWidget(frame.version);
    frame.layout->addWidget(frame.maker);
    return frame;
}

void CentreOnScreen(QWidget* window) {
    // A window not yet shown may have no screen; then the primary screen is used, and nothing
    // moves if there is none.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect geometry = window->frameGeometry();
    geometry.moveCenter(screen->availableGeometry().center());
    window->move(geometry.topLeft());
}

}  // namespace corvane::gui
