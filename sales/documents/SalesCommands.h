#pragma once

class QObject;
class TDataSet;

void FacturerProduits(QObject *Sender, bool Services);
void BLaFactureClick(QObject *Sender);
void BCClients(QObject *Sender);
void ConvertirDevis(QObject *Sender);
void AdvGlowButton8Click();
// True when a delivery note (not a till ticket) still has product quantities that no later
// document took over, its lines taken from another delivery note or invoice left aside.
bool DeliveryNoteHasSomethingLeft(TDataSet *Header);
