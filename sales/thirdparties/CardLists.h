#pragma once

class TClientDataSet;
class TDataFrame;
class TDataSource;
class TqoDataSet;

// The lists the card of a third party or of a customer group picks from: the places of the
// territorial tree (CODE, DECOUPAGE, PARENT; 0 at the top), the regions, the families of
// third parties and the kinds of trade registration. Held by the card's data frame.
struct TCardLists {
    TqoDataSet *Decoupage = nullptr, *Regions = nullptr, *FT = nullptr;
    TClientDataSet *RC = nullptr;
    TDataSource *dsDecoupage = nullptr, *dsRegions = nullptr, *dsFT = nullptr, *dsRC = nullptr;

    // Builds the lists in Owner (once, from the frame's constructor).
    void CreateCardLists(TDataFrame *Owner);
    // The registration kinds written again; the other lists read when they are closed.
    void OpenCardLists();
};
