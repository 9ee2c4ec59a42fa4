#pragma once

#include <QDialog>

#include "platform/memory.h"

class QLabel;
class QLocale;
class QPushButton;

namespace corvane::gui {

// The About box: borderless, 517 x 362, centred, with the product's name, version and maker
// and two figures of the computer's memory, measured when the box is created. "OK" is both the
// default and the cancel button, so Enter and Esc close the box as well.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    QLabel* physMem() const { return m_physMem; }
    QLabel* freeRes() const { return m_freeRes; }
    QPushButton* okButton() const { return m_ok; }

    // "#,### KB" of the total physical memory in kilobytes: rounded, with the locale's
    // thousands separator ("8,388,608 KB"); no digits at all for less than half a kilobyte.
    static QString PhysicalMemoryText(std::uint64_t totalBytes, const QLocale& locale);
    // "%d %%": "37 %".
    static QString MemoryLoadText(int memoryLoad);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Fills PhysMem and FreeRes.
    void FillFigures();

    QLabel* m_physMem = nullptr;
    QLabel* m_freeRes = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace corvane::gui
