#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace corvane::gui {

// TPathForm, the entry dialog of "Edit": a borderless box with the source folder in Edit1
// ("Data Source") and the target folder in Edit2 ("DataTarget"); both fields take any text.
// Shown through Dialogs::exec, it is accepted by "OK" and rejected by "Cancel".
class PathForm : public QDialog {
    Q_OBJECT
public:
    explicit PathForm(QWidget* parent = nullptr);

    QLineEdit* sourceEdit() const { return m_source; }  // Edit1
    QLineEdit* targetEdit() const { return m_target; }  // Edit2
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_source;
    QLineEdit* m_target;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace corvane::gui
