/* La valeur de la cession reçue : la somme des valeurs imprimées de ses lignes */
SELECT 1 AS ORDRE, CAST('Valeur totale' AS VARCHAR(40)) AS LIBELLE, COALESCE(SUM(ROUND(L.QTE * COALESCE(L.MQX, 1) * COALESCE(L.PUHT, 0), 2)), 0) AS MONTANT
FROM DETAILSCR L
WHERE (L.BE = :CODE) AND (L.PRODUIT <> 2147483647)
