-- The mission and mission invoice windows read by date within the year, a customer's
-- missions still to invoice and an invoice's missions: each by an index, so that a folder
-- with years of missions opens its lists at once.
CREATE INDEX MISSIONS_OPDATE ON MISSIONS (OPDATE, NUMERO);
CREATE INDEX MISSIONS_CLIENT ON MISSIONS (CLIENT);
CREATE INDEX MISSIONS_FACTURE ON MISSIONS (FACTURE);
CREATE INDEX FACTURE_OPDATE ON FACTURE (OPDATE, NUMERO);
-- The finders open on the year's last document, read from the end.
CREATE DESCENDING INDEX MISSIONS_OPDATE_DESC ON MISSIONS (OPDATE, NUMERO);
CREATE DESCENDING INDEX FACTURE_OPDATE_DESC ON FACTURE (OPDATE, NUMERO);
COMMIT;
