#pragma once

class QObject;
class TDataSet;

// The ribbon's commands of the sales documents that do more than open a window:
// invoicing from a delivery note, converting a note or a quote, ordering from a quote,
// the packaging return of a delivery note.
void registerSalesCommands();

void FacturerProduits(QObject *Sender, bool Services);
void BLaFactureClick(QObject *Sender);
void BCClients(QObject *Sender);
void ConvertirDevis(QObject *Sender);
void AdvGlowButton8Click();
// True when a delivery note (not a till ticket) still has product quantities that no later
// document took over, its lines taken from another delivery note or invoice left aside.
bool DeliveryNoteHasSomethingLeft(TDataSet *Header);
