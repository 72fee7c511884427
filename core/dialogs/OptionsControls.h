#pragma once

#include "components/qoTypes.h"
#include "platform/data/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;
class TGMCheckBox;
class TqoDataLink;

// Small pieces shared by the company options form, the company identity form and the
// reference-table editors.

// Keeps a picture check box in step with a field of a data source: the box shows the
// field (1 ticked, anything else clear) and a click writes 1 or 0, putting the dataset
// into edit mode. Owned by the box.
class TCheckFieldLink : public QObject, public TDataLink
{
    Q_OBJECT
public:
    TCheckFieldLink(TGMCheckBox *Box, TDataSource *Source, const QString &FieldName);
    ~TCheckFieldLink() override;

protected:
    void ActiveChanged() override;
    void RecordChanged(TField *field) override;

private:
    TField *field() const;
    QPointer<TGMCheckBox> m_box;
    QString m_fieldName;
};

// Binds Box to Field of Source (see TCheckFieldLink).
void BindCheckBox(TGMCheckBox *Box, TDataSource *Source, const QString &Field);

// A row of small buttons that run a record navigator's actions, for the navigators of a
// modal form (the main window's bar does not reach them). A button is enabled while its
// action is allowed.
class TNavigatorButtons : public QWidget
{
    Q_OBJECT
public:
    TNavigatorButtons(TqoDataLink *Navigator, TqoDBButtonSet Buttons, QWidget *parent = nullptr);

    QToolButton *Button(TqoNavBtn Action) const;
    void UpdateButtons();

private:
    QPointer<TqoDataLink> m_navigator;
    QList<QPair<TqoNavBtn, QToolButton *>> m_buttons;
};
