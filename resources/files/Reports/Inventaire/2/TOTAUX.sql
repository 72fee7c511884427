/* Le nombre de lignes que l'équipe 2 a comptées */
SELECT 1 AS ORDRE, CAST('Articles comptés' AS VARCHAR(40)) AS LIBELLE, COUNT(S.Q2) AS MONTANT
FROM STOCKINIT S
WHERE (S.OPDATE = :OPDATE)
