#pragma once

#include "recipients/RecipientColumns.h"
#include "transfer/RecipientImport.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

// "Import Recipients": the file, the group, the kind of import and, for delimited
// files, which field of a line feeds each recipient field. Eighteen mapping rows, of
// which the scroll bar shows twelve. RecipientImport decides; this window shows.
class RecipientImportForm : public QDialog
{
    Q_OBJECT
public:
    explicit RecipientImportForm(QWidget *parent = nullptr);

    RecipientImport &import() { return m_import; }
    QComboBox *mappingList(int row) const { return m_lists[size_t(row)]; }
    QLabel *mappingLabel(int row) const { return m_labels[size_t(row)]; }
    // What the controls hold now, as Import reads them.
    ImportChoices choices() const;

public slots:
    // Cancel, Esc and the window's close request: during a run they ask whether to
    // cancel it and the window stays; otherwise the window closes.
    void reject() override;

private:
    int px(int twips) const;
    void place(QWidget *w, int left, int top, int width, int height) const;
    void placeRow(int row, int shown);
    void browse();
    void onlyEmailAddress();
    void selectFields();
    void getData();
    void scrollMapping(int position);
    void setMappingEnabled(bool enabled);
    void showRunning(bool running);
    void showProgress(qint64 value, qint64 maximum);

    RecipientImport m_import;
    double m_scale = 1.0;
    QLabel *m_fileLabel;
    QLineEdit *m_browseText;
    QPushButton *m_browseButton;
    QLabel *m_groupLabel;
    QComboBox *m_groups;
    QLabel *m_modeLabel;
    QRadioButton *m_onlyEmail;
    QRadioButton *m_selectFields;
    QLabel *m_delimiterLabel;
    QComboBox *m_delimiters;
    QCheckBox *m_quotation;
    QPushButton *m_getData;
    QLabel *m_mappingBox;
    QScrollBar *m_scrollBar;
    std::array<QLabel *, RecipientColumnCount> m_labels{};
    std::array<QComboBox *, RecipientColumnCount> m_lists{};
    QGroupBox *m_frame;
    QProgressBar *m_progress;
    QPushButton *m_importButton;
    QPushButton *m_reportButton;
    QPushButton *m_cancelButton;
};
