/* Les lignes de la cession reçue imprimée, dans l'ordre de l'écran : la quantité en unités, le prix de cession d'une
   unité, leur produit au centime */
SELECT P.REF, COALESCE(P.D, L.INFOSBE) AS D, IIF(COALESCE(L.PRODUIT, 0) = 0, 1, 0) AS COMMENTAIRE, L.QTE * COALESCE(L.MQX, 1) AS QTE,
  COALESCE(L.PUHT, 0) AS PU, ROUND(L.QTE * COALESCE(L.MQX, 1) * COALESCE(L.PUHT, 0), 2) AS MONTANT
FROM DETAILSCR L
LEFT JOIN PRODUITS P ON (P.CODE = L.PRODUIT)
WHERE (L.BE = :CODE) AND (L.PRODUIT <> 2147483647)
ORDER BY L.ITEM, L.NL
