/* La valeur du bon de réintégration : la somme des valeurs imprimées de ses lignes */
SELECT 1 AS ORDRE, CAST('Valeur totale' AS VARCHAR(40)) AS LIBELLE, COALESCE(SUM(ROUND(L.QTE * COALESCE(L.MQX, 1) * COALESCE(L.PMP, 0), 2)), 0) AS MONTANT
FROM REINTEGRATIONS L
WHERE (L.REINTEGRATION = :CODE) AND (COALESCE(L.PRODUIT, 0) <> 2147483647)
