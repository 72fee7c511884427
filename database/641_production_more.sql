-- The quick price list reads every product times every price category in reference order. Sorting
-- that product of 100,000 products by several categories before the first row costs seconds; walking
-- the products in their reference index and each one's categories in turn gives the same rows in the
-- same order, a screen at a time.
SET TERM ^ ;

CREATE OR ALTER PROCEDURE TARIFS_PAR_REF (ONLY_TARIF INTEGER = 0)
RETURNS (TARIF INTEGER, LIBELLE VARCHAR(100), PRODUIT INTEGER, REF VARCHAR(50), REF_O VARCHAR(50),
  D VARCHAR(100), CMUP DOUBLE PRECISION, TVA DOUBLE PRECISION, NATURE SMALLINT, VALEUR DOUBLE PRECISION,
  PRIX_REF DOUBLE PRECISION, PRIX DOUBLE PRECISION, TIC DOUBLE PRECISION, REMISE DOUBLE PRECISION,
  STOCK DOUBLE PRECISION, DPA DOUBLE PRECISION)
AS
DECLARE VARIABLE PNATURE SMALLINT;
BEGIN
  ONLY_TARIF = COALESCE(ONLY_TARIF, 0);
  FOR SELECT P.CODE, P.REF, P.REF_O, P.D, P.CMUP, P.TVA, P.PRIX_REF, P.PRIX, COALESCE(P.UTIC, 1) * P.TIC,
             P.STOCK, P.PRIX_REF, P.NATURE
      FROM PRODUITS P
      PLAN (P ORDER IDX_PRODUITS_REF)
      ORDER BY P.REF
      INTO :PRODUIT, :REF, :REF_O, :D, :CMUP, :TVA, :PRIX_REF, :PRIX, :TIC, :STOCK, :DPA, :PNATURE
  DO
  BEGIN
    IF (PNATURE IN (0, 1, 2, 3, 4, 5)) THEN
      FOR SELECT T.CODE, T.LIBELLE, COALESCE(X.NATURE, T.NATURE), X.VALEUR, X.REMISE
          FROM TPRIX T
            LEFT JOIN PRIXPRODUITS X ON X.PRODUIT = :PRODUIT AND X.TARIF = T.CODE
          WHERE :ONLY_TARIF = 0 OR T.CODE = :ONLY_TARIF
          ORDER BY T.CODE
          INTO :TARIF, :LIBELLE, :NATURE, :VALEUR, :REMISE
      DO
        SUSPEND;
  END
END^

SET TERM ; ^

-- The production order list shows the newest orders first and reads a screen at a time: walking
-- this index gives its first screen without sorting the year.
CREATE DESCENDING INDEX FABRICATION_NUMERO_DESC ON FABRICATION (NUMERO, OPDATE);
-- Ordered by their date, the list reads its last screen here.
CREATE DESCENDING INDEX FABRICATION_OPDATE_DESC ON FABRICATION (OPDATE, NUMERO);
