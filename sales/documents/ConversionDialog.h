#pragma once

#include <QtPlugin>

class TDataSet;

// The conversion dialogs of the sales documents (delivery note to invoice, quote to
// customer order): the ribbon hands them the document they convert.
class IConversionDialog
{
public:
    virtual ~IConversionDialog() = default;
    // Source: the header of the document shown (nullptr when none); Tag: the menu item's.
    virtual void SetSource(TDataSet *Source, int Tag) = 0;
};
#define IConversionDialog_iid "vorna.IConversionDialog/1"
Q_DECLARE_INTERFACE(IConversionDialog, IConversionDialog_iid)
