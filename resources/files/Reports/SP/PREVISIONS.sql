/* Ce que la simulation prévoit de fabriquer, produit par produit */
SELECT P.REF, P.D, S.FORMULE, S.QTE
FROM SP S
LEFT JOIN PRODUITS P ON (P.CODE = S.PRODUIT)
WHERE (S.CODE <> 2147483647)
ORDER BY P.REF
