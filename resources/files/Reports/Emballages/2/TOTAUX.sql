/* Le nombre d'emballages du bon : la somme des quantités imprimées */
SELECT 1 AS ORDRE, CAST('Nombre d''emballages' AS VARCHAR(40)) AS LIBELLE, COALESCE(SUM(L.QTE), 0) AS MONTANT
FROM DETAILBEMBALLAGE L
WHERE (L.BE = :CODE) AND (L.PRODUIT <> 2147483647)
