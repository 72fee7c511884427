/* Le nombre de lignes que l'équipe 1 a comptées */
SELECT 1 AS ORDRE, CAST('Articles comptés' AS VARCHAR(40)) AS LIBELLE, COUNT(S.Q1) AS MONTANT
FROM STOCKINIT S
WHERE (S.OPDATE = :OPDATE)
