/* Les lignes du bon de réintégration imprimé : la quantité rentrée en unités, au coût qu'elle avait à sa sortie, et
   leur produit au centime */
SELECT P.REF, P.D, 0 AS COMMENTAIRE, L.QTE * COALESCE(L.MQX, 1) AS QTE, COALESCE(L.PMP, 0) AS PU,
  ROUND(L.QTE * COALESCE(L.MQX, 1) * COALESCE(L.PMP, 0), 2) AS MONTANT
FROM REINTEGRATIONS L
LEFT JOIN PRODUITS P ON (P.CODE = L.PRODUIT)
WHERE (L.REINTEGRATION = :CODE) AND (COALESCE(L.PRODUIT, 0) <> 2147483647)
ORDER BY L.NL, L.ID
