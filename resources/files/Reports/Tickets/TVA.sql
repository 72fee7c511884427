/* La TVA du ticket par taux, telle que la base la compte dans le ticket : pour chaque taux, la
   base hors taxe de ses lignes (remises déduites) et la TVA de ces lignes, chacune arrondie
   ligne à ligne comme la base l'additionne dans la TVA du ticket ; base et TVA de tous les taux
   font le total TTC imprimé. */
WITH O AS (
  SELECT FIRST 1 DEC_PRIX AS F, DEC_MONTANT AS A FROM COMPANY_OPTIONS),
L AS (
  SELECT CAST(COALESCE(D.REMISE, 0) AS DOUBLE PRECISION) AS TAUX, COALESCE(D.TREMISE, 0) AS TREMISE,
         CAST(COALESCE(D.QTE, 0) * COALESCE(D.MPRIX, 1) * COALESCE(D.MQX, 1) AS DOUBLE PRECISION) AS U,
         CAST(COALESCE(D.PUHT, 0) AS DOUBLE PRECISION) AS PU,
         COALESCE(B.NOTVA, 0) AS NOTVA,
         CAST(IIF(COALESCE(B.NOTVA, 0) = 1, 0, COALESCE(D.TVA, 0)) AS DOUBLE PRECISION) AS TVA
  FROM DETAILBL D
  JOIN BL B ON (B.CODE = D.BL)
  WHERE (D.BL = :CODE)
  AND (D.PRODUIT <> 2147483647)
  AND (D.PRODUIT <> 0)),
G AS (
  SELECT L.*, O.F, O.A, RND(L.PU * L.U, O.F) AS BRUT,
         IIF(L.TREMISE = 1, RND(L.TAUX * L.U, O.F), RND(RND(L.PU * L.U, O.F) * L.TAUX / 100, O.F)) AS DD
  FROM L CROSS JOIN O),
C AS (
  SELECT TVA, A, BRUT - DD AS BASE, IIF(NOTVA = 1, 0, LINE_VAT(PU, U, DD, TVA, 1, F)) AS MONTANT
  FROM G)
SELECT TVA AS TAUX, RND(SUM(BASE), MAX(A)) AS BASE, RND(SUM(MONTANT), MAX(A)) AS MONTANT
FROM C
GROUP BY TVA
ORDER BY TVA
