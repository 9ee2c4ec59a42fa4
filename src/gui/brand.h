#pragma once

#include <QIcon>
#include <QPixmap>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace corvane::gui {

// The product's pictures, drawn from the SVG files of packaging/ compiled into the program.
QIcon ProgramIcon();
QPixmap ProgramIconPixmap(int size);
// The logo at the given height, as wide as its proportions make it.
QPixmap LogoPixmap(int height);

// The look shared by the splash window and the About box, laid into a borderless window of
// a fixed size: a navy band across the top with the logo, a sky-blue band down the left side
// with the 64 x 64 icon, and a white main area holding the product name "Corvane ", the version
// and the maker's name, centred. Returns the layout of the main area, whose first three items
// are those texts, so that a window can add its own rows below them.
struct BrandedFrame {
    QWidget* topBand = nullptr;
    QWidget* leftBand = nullptr;
    QWidget* mainArea = nullptr;
    QVBoxLayout* layout = nullptr;
    QLabel* productName = nullptr;
    QLabel* version = nullptr;
    QLabel* maker = nullptr;
};
BrandedFrame BuildBrandedFrame(QWidget* window, QSize clientSize, int topBandHeight,
                               int leftBandWidth);

// Moves a top-level window to the centre of the screen it is on.
void CentreOnScreen(QWidget* window);

}  // namespace corvane::gui
