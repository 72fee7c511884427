/* La TVA du ticket par taux : pour chaque taux, ce que les lignes de ce taux font TTC (remises
   déduites, comme le total du ticket les additionne), la base hors taxe qu'il contient et la TVA,
   leur différence ; base et TVA de tous les taux font le total TTC imprimé. */
WITH O AS (
  SELECT FIRST 1 DEC_PRIX AS F, DEC_MONTANT AS A FROM COMPANY_OPTIONS),
L AS (
  SELECT CAST(COALESCE(D.REMISE, 0) AS DOUBLE PRECISION) AS TAUX, COALESCE(D.TREMISE, 0) AS TREMISE,
         CAST(COALESCE(D.QTE, 0) * COALESCE(D.MPRIX, 1) * COALESCE(D.MQX, 1) AS DOUBLE PRECISION) AS U,
         CAST(COALESCE(D.PUHT, 0) AS DOUBLE PRECISION) AS PU,
         CAST(IIF(COALESCE(B.NOTVA, 0) = 1, 0, COALESCE(D.TVA, 0)) AS DOUBLE PRECISION) AS TVA
  FROM DETAILBL D
  JOIN BL B ON (B.CODE = D.BL)
  WHERE (D.BL = :CODE)
  AND (D.PRODUIT <> 2147483647)
  AND (D.PRODUIT <> 0)),
C AS (
  SELECT L.TVA, O.A,
         RND((L.PU * L.U - IIF(L.TREMISE = 1, RND(L.TAUX * L.U, O.F), RND(RND(L.PU * L.U, O.F) * L.TAUX / 100, O.F)))
             * (1 + L.TVA / 100), O.F) AS TTC
  FROM L CROSS JOIN O),
R AS (
  SELECT TVA, MAX(A) AS A, SUM(TTC) AS TTC
  FROM C
  GROUP BY TVA)
SELECT TVA AS TAUX, RND(TTC / (1 + TVA / 100), A) AS BASE, RND(TTC, A) - RND(TTC / (1 + TVA / 100), A) AS MONTANT
FROM R
ORDER BY TVA
