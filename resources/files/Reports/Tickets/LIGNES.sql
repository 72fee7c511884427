/* Les lignes du ticket telles qu'elles s'impriment : chaque article avec sa quantité, son prix
   unitaire TTC et son montant (la quantité multipliée par le prix unitaire imprimé), puis, sous
   l'article, sa remise lorsqu'elle n'est pas nulle. Les montants sont arrondis comme la base
   arrondit ceux qu'elle additionne pour le total du ticket : les lignes font le total imprimé. */
WITH O AS (
  SELECT FIRST 1 DEC_PRIX AS F FROM COMPANY_OPTIONS),
L AS (
  SELECT D.NAUTO, D.ITEM, COALESCE(P.D, D.INFOS, '') AS D, D.QTE,
         CAST(COALESCE(D.REMISE, 0) AS DOUBLE PRECISION) AS TAUX, COALESCE(D.TREMISE, 0) AS TREMISE,
         CAST(COALESCE(D.QTE, 0) * COALESCE(D.MPRIX, 1) * COALESCE(D.MQX, 1) AS DOUBLE PRECISION) AS U,
         CAST(COALESCE(D.MPRIX, 1) * COALESCE(D.MQX, 1) AS DOUBLE PRECISION) AS M,
         CAST(COALESCE(D.PUHT, 0) AS DOUBLE PRECISION) AS PU,
         CAST(IIF(COALESCE(B.NOTVA, 0) = 1, 0, COALESCE(D.TVA, 0)) AS DOUBLE PRECISION) / 100 AS TX,
         CAST(COALESCE(D.TIC, 0) * COALESCE(D.UTIC, 1) AS DOUBLE PRECISION) AS T
  FROM DETAILBL D
  JOIN BL B ON (B.CODE = D.BL)
  LEFT JOIN PRODUITS P ON (P.CODE = D.PRODUIT)
  WHERE (D.BL = :CODE)
  AND (D.PRODUIT <> 2147483647)),
G AS (
  SELECT L.*, O.F, RND(L.PU * L.U, O.F) AS BRUTHT,
         IIF(L.TREMISE = 1, RND(L.TAUX * L.U, O.F), RND(RND(L.PU * L.U, O.F) * L.TAUX / 100, O.F)) AS REMHT
  FROM L CROSS JOIN O),
C AS (
  SELECT G.*,
         RND(G.PU * G.U * (1 + G.TX), G.F) + RND(G.T * G.U, G.F) AS BRUT,
         RND((G.PU * G.U - G.REMHT) * (1 + G.TX), G.F) + RND(G.T * G.U, G.F) AS NET
  FROM G)
SELECT NAUTO, ITEM, 0 AS GENRE, CAST(D AS VARCHAR(300)) AS D, QTE,
       RND(PU * M * (1 + TX) + T * M, 10000) AS PU, BRUT AS MONTANT
FROM C
UNION ALL
SELECT NAUTO, ITEM, 1, CAST('Remise' || IIF(TREMISE = 1, '', ' ' ||
         REPLACE(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(CAST(TAUX AS NUMERIC(9, 2)) AS VARCHAR(20)))), '.', ',')
         || ' %') AS VARCHAR(300)), NULL, NULL, NET - BRUT
FROM C
WHERE (NET <> BRUT)
ORDER BY 2, 1, 3
