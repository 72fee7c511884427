/* Le débours du bon : la charge avancée, sa quantité, son prix unitaire et leur produit au centime */
SELECT P.REF, COALESCE(P.D, 'Débours') AS D, 0 AS COMMENTAIRE, COALESCE(H.QX, 1) AS QTE, COALESCE(H.PU, 0) AS PU,
  ROUND(COALESCE(H.PU, 0) * COALESCE(H.QX, 1), 2) AS MONTANT
FROM BED H
LEFT JOIN PRODUITS P ON (P.CODE = H.CHARGE)
WHERE H.CODE = :CODE
