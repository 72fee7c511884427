/* Les lignes de la cuisine : celles qui n'ont pas encore été envoyées, ou toute la commande avec le cumul */
SELECT P.D, SUM(L.QTE) AS QTE
FROM DETAILBL L
JOIN PRODUITS P ON (P.CODE = L.PRODUIT)
WHERE (L.BL = :PARENT)
AND (P.PRINTON = :KITCHEN)
AND (L.NAUTO <= :LASTLINE)
AND ((COALESCE(L.PRINTED, 0) = 0) OR (:CUMUL = 1))
GROUP BY P.D
ORDER BY P.D
