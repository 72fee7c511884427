-- Customer orders and quotes: the indexes their lists and the pending-order pages read by.

-- The lists give the newest documents first: read along these indexes, their first screen
-- comes without sorting the whole year first.
CREATE DESCENDING INDEX IDX_BCC_NUMERO_DESC ON BCC (NUMERO, OPDATE);
CREATE DESCENDING INDEX IDX_DEVIS_NUMERO_DESC ON DEVIS (NUMERO, OPDATE);

-- A customer's orders and quotes (the pending orders of a delivery note or an invoice, the
-- lists restricted to one customer).
CREATE INDEX IDX_BCC_TIERS ON BCC (CLIENT, ETAT);
CREATE INDEX IDX_DEVIS_TIERS ON DEVIS (CLIENT);
