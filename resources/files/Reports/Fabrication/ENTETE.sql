/* L'en-tête du document imprimé et le lieu d'où sortent les composants */
SELECT H.CODE, H.NUMERO, H.EXERCICE, H.OPDATE, D.DEPOT AS LIEU
FROM FABRICATION H
LEFT JOIN DEPOTS D ON (D.CODE = COALESCE(H.DEPOT, 0))
WHERE H.CODE = :CODE
