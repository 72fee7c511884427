/* Le montant du bon, tel que sa ligne l'imprime */
SELECT 1 AS ORDRE, CAST('Total des débours' AS VARCHAR(40)) AS LIBELLE, ROUND(COALESCE(H.PU, 0) * COALESCE(H.QX, 1), 2) AS MONTANT
FROM BED H
WHERE H.CODE = :CODE
