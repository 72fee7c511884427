/* Les factures et bons de livraison dont le document imprimé reprend des lignes */
SELECT DISTINCT B.OPDATE, B.NUMERO, B.EXERCICE, B.COMPLEMENT,
  TRIM(IIF(B.DETAIL >= 6, 'la facture', 'le bon de livraison')) AS NATURE
FROM DETAILSRL L
JOIN BL B ON (B.CODE = L.BL)
WHERE (L.RL = :CODE) AND (L.ID <> 2147483647)
ORDER BY 1, 2
