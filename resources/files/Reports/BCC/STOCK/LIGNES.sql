/* Les lignes du document imprimé, dans l'ordre de l'écran : le prix unitaire est celui d'une unité comptée dans la quantité imprimée,
   le montant celui que la base de données retient pour la ligne */
SELECT P.REF, COALESCE(NULLIF(TRIM(L.INFOS), ''), P.D) AS D, IIF(COALESCE(L.PRODUIT, 0) = 0, 1, 0) AS COMMENTAIRE,
  L.QTE, L.PUHT * COALESCE(L.MPRIX, 1) * COALESCE(L.MQX, 1) AS PU, COALESCE(L.REMISE, 0) AS REMISE, COALESCE(L.TREMISE, 0) AS TREMISE,
  COALESCE(L.TVA, 0) AS TVA, ROUND(L.PUHT * L.QTE * COALESCE(L.MPRIX, 1) * COALESCE(L.MQX, 1), 2) AS MONTANT
FROM DETAILSBCC L
LEFT JOIN PRODUITS P ON (P.CODE = L.PRODUIT)
WHERE (L.BC = :CODE) AND (L.LINE <> 2147483647)
ORDER BY L.ITEM, L.LINE
