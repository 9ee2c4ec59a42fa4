#pragma once

#include <QFrame>
#include <QObject>
#include <array>

class QLabel;

namespace corvane::gui {

class TaskPage;

// A hint box of the guided help: a single-line border around a raised bevel on the tooltip
// colour, holding one bold, centred, word-wrapped label. It lets every mouse event through to
// the control below it.
class HintBox : public QFrame {
    Q_OBJECT
public:
    HintBox(const QString& name, const QString& labelName, const QString& caption, QSize size,
            QWidget* parent);

    QLabel* label() const { return m_label; }
    // The caption as designed, with "&" before the underlined digit.
    QString caption() const { return m_caption; }
    QSize designedSize() const { return m_size; }
    // Gives the box the designed height and the width given (the designed one unless there is
    // less room), and the caption the largest font up to 22 pixels of line height with which
    // it fits. Only a caption that fits at no readable size makes the box taller.
    QSize fit(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QString m_caption;
    QSize m_size;
};

// The guided help of the Task page: the toggle button "Help" (HelpButton) and five numbered hint
// boxes (Panel11 to Panel15) laid over the controls of the steps of composing a task. The boxes
// follow their controls when the page is resized.
class GuidedHelp : public QObject {
    Q_OBJECT
public:
    static constexpr int kBoxes = 5;
    explicit GuidedHelp(TaskPage& page);

    // Box 0 is Panel11 (step 1) ... box 4 is Panel15 (step 5).
    HintBox* box(int index) const { return m_boxes.at(static_cast<size_t>(index)); }
    bool hintsShown() const;

public slots:
    // Shows the boxes when HelpButton is down, else hides them.
    void onHelpButtonToggled();
    // Releases HelpButton and hides the boxes; the click handler of most editor controls.
    void DeactivateHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceBoxes();

    TaskPage& m_page;
    std::array<HintBox*, kBoxes> m_boxes{};
};

// A caption with "&" marking its access character, as rich text with that character
// underlined ("&&" stands for "&" itself).
QString AccessCaptionHtml(const QString& caption);

}  // namespace corvane::gui
