#pragma once

#include "platform/report/Report.h"

#include <QDialog>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class ReportDesigner;

// The page being designed: bands stacked with their captions, objects drawn as laid out.
// Click selects, dragging moves an object (into another band too), the bottom-right corner
// resizes it, a band's bottom edge changes its height; arrows move by half a millimetre,
// Delete removes.
class ReportDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit ReportDesignCanvas(ReportDesigner *designer);

    static constexpr double Scale = 3.5; // pixels per millimetre
    static constexpr int CaptionHeight = 16;

    QRectF bandRect(int band) const;               // band area, without its caption
    QRectF objectRect(int band, int object) const; // in widget pixels
    QSize sizeHint() const override;
    void refresh();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    int bandAt(double y) const;
    ReportDesigner *m_designer;
    Drag m_drag = Drag::None;
    QPointF m_start;
    QRectF m_startRect;
    double m_startHeight = 0;
};

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    explicit ReportDesigner(Report *report, QWidget *parent = nullptr);

    Report *report() const { return m_report; }
    ReportTemplate &tpl() { return m_report->reportTemplate(); }
    ReportPage &page();
    int currentBand() const { return m_band; }
    int currentObject() const { return m_object; }
    ReportObject *selectedObject();
    ReportBand *selectedBand();

    void selectBand(int band);
    void selectObject(int band, int object);
    // Adds an object to the selected band (the first data band, else a new one) and selects it.
    ReportObject *addObject(ReportObjectType type);
    ReportBand *addBand(ReportBandType type);
    void deleteSelection();
    // Moves the selected object into another band, at the given top (mm, in that band).
    void moveObjectToBand(int toBand, double top);

    bool save();
    bool saveAs(const QString &fileName);
    bool isModified() const { return m_modified; }

    // Fills the template with the bound data and shows its pages in the preview tab.
    void refreshPreview();
    int previewPageCount() const { return m_previewPages; }
    QString previewError() const { return m_previewError; }

    ReportDesignCanvas *canvas() const { return m_canvas; }
    QTabWidget *tabs() const { return m_tabs; }

    // Called by the canvas and the property editors after a change of the template.
    void templateChanged(bool structure = false);

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    bool confirmClose();
    void buildUi();
    void buildTree();
    void buildDataTree();
    void loadProperties();
    void applyObjectProperties();
    void applyBandProperties();
    void applyPageProperties();
    void insertIntoText(const QString &text);
    void updateTitle();

    Report *m_report;
    ReportTemplate m_original;
    int m_page = 0;
    int m_band = -1;
    int m_object = -1;
    bool m_modified = false;
    bool m_loading = false;
    int m_previewPages = 0;
    QString m_previewError;

    QTreeWidget *m_tree = nullptr;
    QTreeWidget *m_dataTree = nullptr;
    QTabWidget *m_tabs = nullptr;
    ReportDesignCanvas *m_canvas = nullptr;
    QScrollArea *m_previewArea = nullptr;
    QWidget *m_previewPagesWidget = nullptr;
    QVBoxLayout *m_previewLayout = nullptr;

    QGroupBox *m_objectBox = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QFontComboBox *m_font = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_underline = nullptr;
    QComboBox *m_hAlign = nullptr;
    QComboBox *m_vAlign = nullptr;
    QComboBox *m_format = nullptr;
    QLineEdit *m_formatPattern = nullptr;
    QCheckBox *m_frame = nullptr;
    QCheckBox *m_wordWrap = nullptr;
    QCheckBox *m_stretch = nullptr;
    QComboBox *m_barType = nullptr;
    QLineEdit *m_picture = nullptr;

    QGroupBox *m_bandBox = nullptr;
    QLineEdit *m_bandName = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QComboBox *m_dataset = nullptr;
    QLineEdit *m_condition = nullptr;
    QSpinBox *m_columns = nullptr;
    QCheckBox *m_keepTogether = nullptr;
    QCheckBox *m_startNewPage = nullptr;
    QCheckBox *m_printIfEmpty = nullptr;
    QCheckBox *m_autoColumns = nullptr;

    QGroupBox *m_pageBox = nullptr;
    QComboBox *m_paper = nullptr;
    QCheckBox *m_landscape = nullptr;
    QDoubleSpinBox *m_marginLeft = nullptr;
    QDoubleSpinBox *m_marginTop = nullptr;
    QDoubleSpinBox *m_marginRight = nullptr;
    QDoubleSpinBox *m_marginBottom = nullptr;
};
