/* La période choisie, pour le titre de l'état */
SELECT CAST(:DEBUT AS DATE) AS DU, CAST(:FIN AS DATE) AS AU
FROM RDB$DATABASE
