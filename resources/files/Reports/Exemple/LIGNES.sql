/* Les lignes du bon imprimé, dans leur ordre de saisie */
SELECT L.NAUTO, P.REF, P.D, L.QTE, L.PUHT, L.QTE * L.PUHT AS MONTANT
FROM V_LIGNES? L
LEFT JOIN PRODUITS P ON (P.CODE = L.PRODUIT)
ORDER BY L.NAUTO
